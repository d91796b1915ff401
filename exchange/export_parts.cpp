// The pieces every export format writes with.
#include "exchange/export_parts.h"

#include <algorithm>
#include <charconv>

#include "cards/dates.h"
#include "cards/store.h"
#include "notebook/files.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

constexpr size_t kFlushBytes = size_t(1) << 20;

}  // namespace

const int export_lines_per_page = lines_per_page_for_rows(export_screen_rows);

void export_flush_if_full(ExportWriter& w) {
    if (w.buffer.size() >= kFlushBytes) export_flush(w);
}

void append_utf8(std::string& out, const char* p, size_t n) {
    size_t i = 0;
    // Each round copies a run of printable ASCII, then converts the one byte that ended it. For
    // "B", 0x84, "r" that is "B", then "ä", then "r". At the end i may become n + 1, which also
    // stops the loop.
    while (i < n) {
        size_t run = i;
        while (run < n && static_cast<unsigned char>(p[run]) >= 0x20 && static_cast<unsigned char>(p[run]) < 0x7F)
            ++run;
        out.append(p + i, run - i);
        if (run < n) out.append(cp437::utf8_of(static_cast<unsigned char>(p[run])));
        i = run + 1;
    }
}

std::string utf8_of(std::string_view cp437_text) {
    std::string out;
    append_utf8(out, cp437_text.data(), cp437_text.size());
    return out;
}

void append_number(std::string& out, long n) {
    // A 64-bit long takes at most 20 characters with its sign, so to_chars can't run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// Searches backwards, so blank lines between others count: "a", "", "b", "" gives 3, and a blank
// range 0.
size_t filled_count(const std::vector<std::string>& lines, size_t begin, size_t end) {
    size_t n = end;
    while (n > begin && rtrim(lines[n - 1]).empty()) --n;
    return n - begin;
}

// With 756 lines, the page at 750 ends at 756 instead of 765.
size_t page_end(const std::vector<std::string>& lines, size_t begin) {
    return std::min(lines.size(), begin + size_t(export_lines_per_page));
}

size_t export_card_count(const ExportSource& s) { return size_t(card_count_of(int64_t(s.length))); }
