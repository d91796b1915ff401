// What the export's format writers share: CP437 text as UTF-8, numbers,
// the cards of the mapped card file formatted in blocks by a few workers,
// the notebook's page geometry. Only the writers in exchange/export_*.cpp include it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_work.h"
#include "cards/record.h"
#include "exchange/export.h"

// The notebook as a 25-row screen shows it.
inline constexpr int export_screen_rows = 25;
extern const int export_lines_per_page;
inline constexpr char export_chapter_keys[] = "123456789ABCDEF";

// Writes out the buffer once it holds a large piece.
void export_flush_if_full(ExportWriter& w);

// CP437 bytes as UTF-8; printable ASCII runs are copied as they are.
void append_utf8(std::string& out, const char* p, size_t n);
std::string utf8_of(std::string_view cp437_text);
void append_number(std::string& out, long n);

// The number of lines up to the last one with text, among lines[begin, end).
size_t filled_count(const std::vector<std::string>& lines, size_t begin, size_t end);
// The end of the page of 15 that starts at begin; the last one of a 50-row
// chapter is shorter.
size_t page_end(const std::vector<std::string>& lines, size_t begin);

size_t export_card_count(const ExportSource& s);

// Card n (from 1); a trailing fragment is filled up with zero bytes in scratch.
inline CardRecordView export_card(const ExportSource& s, size_t n, char* scratch) {
    size_t at = (n - 1) * card_record_size;
    if (at + card_record_size <= s.length) return {s.records + at};
    std::memset(scratch, 0, card_record_size);
    std::memcpy(scratch, s.records + at, s.length - at);
    return {scratch};
}

// A card's date without trailing blanks.
inline std::string export_date(CardRecordView card) { return card_field_text(card.date_trimmed()); }

// A card's date as shown (each zero byte a blank, no trailing blanks) at
// date, which has card_date_size bytes; its size.
inline size_t export_date_into(CardRecordView card, char* date) {
    const std::string_view stored = card.date_trimmed();
    for (size_t i = 0; i < stored.size(); ++i) date[i] = card_shown_byte(stored[i]);
    return stored.size();
}

// The cards formatted in place by a few workers, a block each, and written
// in order (a block large enough goes to the file as it is): put(p, card,
// n) writes card n (from 1) at p, at most room bytes, and returns the end.
// The result tells whether any card wrote a byte.
template <class Put>
bool export_cards_in_blocks(const ExportSource& s, ExportWriter& w, size_t room, Put&& put) {
    constexpr size_t kBlockCards = 2048;
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t used = 0;
    };
    const size_t count = export_card_count(s);
    const int64_t blocks = int64_t((count + kBlockCards - 1) / kBlockCards);
    bool any = false;
    run_ordered_work<Block>(
        blocks, ordered_work_threads(8),
        [&](int64_t b, Block& block, size_t) {
            // Room for the longest cards, never touched beyond what they take.
            if (!block.bytes) block.bytes.reset(new char[kBlockCards * room]);
            char* p = block.bytes.get();
            char scratch[card_record_size];
            const size_t first = size_t(b) * kBlockCards + 1, last = std::min(count, first + kBlockCards - 1);
            for (size_t n = first; n <= last; ++n) p = put(p, export_card(s, n, scratch), n);
            block.used = size_t(p - block.bytes.get());
        },
        [&](int64_t, const Block& block) {
            any |= block.used > 0;
            export_emit(w, {block.bytes.get(), block.used});
            return w.error == 0;
        });
    return any;
}

// The writers of the formats' table.
void write_csv_export(const ExportSource& s, ExportWriter& w);
void write_json_export(const ExportSource& s, ExportWriter& w);
void write_md_export(const ExportSource& s, ExportWriter& w);
