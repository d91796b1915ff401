// The card file's record: 226 bytes, the date and four lines of text, CP437
// padded with blanks, no terminators. This file alone knows where the fields
// lie, that a zero byte (a record never written, a file's short last record)
// reads as a blank, and that a card ending in "_" continues on the next one
// (put_card_line places the mark).
// Readers look at the bytes in place through CardRecordView; Card is the
// copy the card view edits, encode_card writes it back.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/cp437_out.h"

inline constexpr int card_record_size = 226;
inline constexpr int card_date_size = 10;
inline constexpr int card_line_size = 54;
inline constexpr int card_line_count = 4;
// The last non-blank character of a card that the next card continues.
inline constexpr char card_continuation_mark = '_';

inline constexpr bool card_blank_byte(char c) { return c == ' ' || c == '\0'; }
// A byte as shown: a zero byte is a blank.
inline constexpr char card_shown_byte(char c) { return c == '\0' ? ' ' : c; }

// Without trailing blanks and zero bytes.
inline std::string_view card_trimmed(std::string_view field) {
    return field.substr(0, blank_trimmed_size(field.data(), field.size()));
}

// A field's text as shown: each zero byte a blank.
inline std::string card_field_text(std::string_view field) {
    std::string s(field);
    for (char& c : s) c = card_shown_byte(c);
    return s;
}

// A record's lines measured once, for the commands that show a million
// cards: each line's size without trailing blanks, the lines up to the last
// one with text (0 for a blank card), and whether the next card continues it.
struct CardLines {
    std::array<uint8_t, card_line_count> size{};
    int filled = 0;
    bool continued = false;
};

// One record's bytes, read in place (a buffer, a block, a mapped file).
struct CardRecordView {
    const char* bytes;  // card_record_size bytes

    // The fields as stored, zero bytes included.
    std::string_view date_bytes() const { return {bytes, size_t(card_date_size)}; }
    // Line k, from 0.
    std::string_view line_bytes(int k) const {
        return {bytes + card_date_size + k * card_line_size, size_t(card_line_size)};
    }
    std::string_view date_trimmed() const { return card_trimmed(date_bytes()); }
    std::string_view line_trimmed(int k) const { return card_trimmed(line_bytes(k)); }
    // The lines up to the last one with text; 0 for a blank card.
    int filled_lines() const {
        int n = card_line_count;
        while (n > 0 && line_trimmed(n - 1).empty()) --n;
        return n;
    }
    // The next card continues this one: the whole record's last non-blank
    // character (on the last line with text, else in the date) is the mark.
    bool continued() const {
        for (int k = card_line_count - 1; k >= 0; --k)
            if (std::string_view line = line_trimmed(k); !line.empty()) return line.back() == card_continuation_mark;
        std::string_view date = date_trimmed();
        return !date.empty() && date.back() == card_continuation_mark;
    }
    // The same figures, each line trimmed once.
    CardLines lines() const {
        CardLines l;
        for (int k = 0; k < card_line_count; ++k) {
            const std::string_view line = line_bytes(k);
            l.size[size_t(k)] = uint8_t(blank_trimmed_size(line.data(), line.size()));
            if (l.size[size_t(k)]) {
                l.filled = k + 1;
                l.continued = line[l.size[size_t(k)] - 1] == card_continuation_mark;
            }
        }
        if (!l.filled) {
            const std::string_view date = date_trimmed();
            l.continued = !date.empty() && date.back() == card_continuation_mark;
        }
        return l;
    }
    std::string_view line(int k, const CardLines& l) const {
        return {bytes + card_date_size + k * card_line_size, l.size[size_t(k)]};
    }
};

// A line of text that the next card continues: cut or padded to leave the
// last column to the mark. Text of at most card_marked_line_room characters
// keeps all of it.
inline constexpr int card_marked_line_room = card_line_size - 1;
inline std::string card_marked_line(std::string_view text) {
    std::string line(text.substr(0, std::min(text.size(), size_t(card_marked_line_room))));
    line.resize(size_t(card_marked_line_room), ' ');
    return line + card_continuation_mark;
}

// Line k (from 0) of the record's bytes set to text, cut or padded with
// blanks to its field; with continued the next card continues this one:
// the text keeps card_marked_line_room characters and the mark the last
// column.
inline void put_card_line(char* record, int k, std::string_view text, bool continued) {
    char* field = record + card_date_size + k * card_line_size;
    const size_t n = std::min(text.size(), size_t(continued ? card_marked_line_room : card_line_size));
    std::memcpy(field, text.data(), n);
    std::memset(field + n, ' ', size_t(card_line_size) - n);
    if (continued) field[card_marked_line_room] = card_continuation_mark;
}

struct Card {
    std::string date;                                     // 10 characters, normally day.month.year
    std::array<std::string, card_line_count> text_lines;  // 54 characters each
};

// The record's card, zero bytes read as blanks.
inline Card decode_card(const char* record) {
    CardRecordView v{record};
    Card card;
    card.date = card_field_text(v.date_bytes());
    for (int k = 0; k < card_line_count; ++k) card.text_lines[size_t(k)] = card_field_text(v.line_bytes(k));
    return card;
}

// The card into record's 226 bytes: each field cut or padded with blanks.
inline void encode_card(const Card& card, char* record) {
    const size_t n = std::min(card.date.size(), size_t(card_date_size));
    std::memcpy(record, card.date.data(), n);
    std::memset(record + n, ' ', size_t(card_date_size) - n);
    for (int k = 0; k < card_line_count; ++k) put_card_line(record, k, card.text_lines[size_t(k)], false);
}
