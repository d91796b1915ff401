// What the export's format writers share: CP437 text as UTF-8, numbers,
// the cards of the mapped card file, the notebook's page geometry, the
// weekday of a date. Only the writers in exchange/export_*.cpp include it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// The weekdays of the dates seen last, as a million cards share a few
// thousand dates: each slot holds one date and its weekday.
class WeekdayCache {
public:
    const std::string& of(const std::string& date);

private:
    struct Slot {
        bool used = false;
        std::string date, weekday;
    };
    std::array<Slot, 65536> slots_;
};

// The writers of the formats' table.
void write_csv_export(const ExportSource& s, ExportWriter& w);
void write_json_export(const ExportSource& s, ExportWriter& w);
void write_md_export(const ExportSource& s, ExportWriter& w);
