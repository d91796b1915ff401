// The Markdown export: headings for the cards, the memo and each chapter's
// pages, their text in fenced blocks so that the columns stay.
#include <algorithm>
#include <cstring>

#include "cards/dates.h"
#include "cards/print.h"
#include "exchange/export_parts.h"
#include "notebook/files.h"
#include "platform/text/cp437_out.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// The marks of Markdown that a heading must take literally.
bool md_mark(char c) { return c != '\0' && std::strchr("\\`*_[]<>#!|~", c); }

// Heading text with Markdown's marks taken literally.
std::string md_escaped(std::string_view cp437_text) {
    std::string out;
    for (char c : utf8_of(cp437_text)) {
        if (md_mark(c)) out += '\\';
        out += c;
    }
    return out;
}

// Lines in a fenced block, so that the columns stay and nothing in them is
// read as Markdown; the fence is longer than any run of backticks inside.
void append_md_block(std::string& out, const std::vector<std::string>& lines) {
    size_t longest = 0;
    for (const std::string& line : lines) {
        size_t run = 0;
        for (char c : line) {
            run = c == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    const std::string fence(std::max<size_t>(3, longest + 1), '`');
    out += fence + "\n";
    for (const std::string& line : lines) out += utf8_of(rtrim(line)) + "\n";
    out += fence + "\n\n";
}

// A card at most: its heading (each date byte escaped or of three), two
// fences of up to 55 backticks, four lines of three bytes a byte.
constexpr size_t kCardRoom =
    64 + 4 * card_date_size + card_number_mark_room + 2 * 57 + card_line_count * (cp437_out_room(card_line_size) + 1);

char* put_fence(char* p, size_t length) {
    std::memset(p, '`', length);
    p[length] = '\n';
    return p + length + 1;
}

// A card with text: its title as a heading, its lines in a fenced block.
// A blank card says nothing.
char* put_md_card(char* p, CardRecordView card, size_t n, size_t count) {
    const CardLines lines = card.lines();
    if (lines.filled == 0) return p;
    char date[card_date_size];
    const size_t date_size = export_date_into(card, date);
    *p++ = '#';
    *p++ = '#';
    *p++ = ' ';
    if (date_size == 0) {
        std::memcpy(p, "ohne Datum", 10);
        p += 10;
    } else {
        const std::string_view weekday = date_facts({date, date_size}).weekday_prefix;
        std::memcpy(p, weekday.data(), weekday.size());
        p += weekday.size();
        for (size_t i = 0; i < date_size; ++i) {
            if (md_mark(date[i])) *p++ = '\\';
            p = put_cp437_as_utf8(p, date + i, 1);
        }
    }
    p = put_card_number_mark(p, int32_t(n), int32_t(count));
    *p++ = '\n';
    *p++ = '\n';
    // The fence is longer than any run of backticks inside.
    size_t longest = 0;
    for (int k = 0; k < lines.filled; ++k) {
        size_t run = 0;
        for (char c : card.line(k, lines)) {
            run = c == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    const size_t fence = std::max<size_t>(3, longest + 1);
    p = put_fence(p, fence);
    for (int k = 0; k < lines.filled; ++k) {
        const std::string_view line = card.line(k, lines);
        p = put_cp437_as_utf8(p, line.data(), line.size());
        *p++ = '\n';
    }
    p = put_fence(p, fence);
    *p++ = '\n';
    return p;
}

void write_md_cards(const ExportSource& s, ExportWriter& w) {
    w.buffer += "# Gedankenbox\n\n";
    const size_t count = export_card_count(s);
    const bool any = export_cards_in_blocks(
        s, w, kCardRoom, [count](char* p, CardRecordView card, size_t n) { return put_md_card(p, card, n, count); });
    if (!any) w.buffer += "Keine Karten.\n\n";
}

void write_md_memo(const MemoExport& memo, std::string& out) {
    out += "# Memo\n\n";
    const size_t lines = filled_count(memo.lines, 0, memo.lines.size());
    if (lines == 0) {
        out += "Das Memo ist leer.\n\n";
        return;
    }
    if (!memo.date.empty()) {
        std::string date;
        german_date(memo.date, date);
        out += "Stand: " + utf8_of(date) + (memo.time.empty() ? "" : " " + utf8_of(memo.time)) + "\n\n";
    }
    append_md_block(out, std::vector<std::string>(memo.lines.begin(), memo.lines.begin() + long(lines)));
}

void write_md_chapter(const ChapterExport& c, int number, std::string& out) {
    const size_t lines = filled_count(c.lines, 0, c.lines.size());
    if (lines == 0 && rtrim(c.title).empty()) return;
    out += "## Kapitel " + std::string(1, export_chapter_keys[number - 1]);
    if (!rtrim(c.title).empty()) out += ": " + md_escaped(rtrim(c.title));
    out += "\n\n";
    const size_t per_page = size_t(export_lines_per_page);
    for (size_t begin = 0; begin < lines; begin += per_page) {
        const size_t filled = filled_count(c.lines, begin, page_end(c.lines, begin));
        if (filled == 0) continue;  // an empty page between others
        out += "### Seite " + std::to_string(begin / per_page + 1) + "\n\n";
        append_md_block(
            out, std::vector<std::string>(c.lines.begin() + long(begin), c.lines.begin() + long(begin + filled)));
    }
}

}  // namespace

void write_md_export(const ExportSource& s, ExportWriter& w) {
    write_md_cards(s, w);
    write_md_memo(s.memo, w.buffer);
    w.buffer += "# Notizbuch\n\n";
    const size_t before = w.buffer.size();
    for (int n = 1; n <= chapter_count; ++n) write_md_chapter(s.notebook.chapters[size_t(n - 1)], n, w.buffer);
    if (w.buffer.size() == before) w.buffer += "Das Notizbuch ist leer.\n\n";
    w.buffer.pop_back();  // one line end at the end of the document
}
