// The Markdown export: headings for the cards, the memo and each chapter's
// pages, their text in fenced blocks so that the columns stay.
#include <algorithm>
#include <cstring>

#include "cards/print.h"
#include "exchange/export_parts.h"
#include "notebook/files.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// Heading text with Markdown's marks taken literally.
std::string md_escaped(std::string_view cp437_text) {
    std::string out;
    for (char c : utf8_of(cp437_text)) {
        if (std::strchr("\\`*_[]<>#!|~", c) && c != '\0') out += '\\';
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

void append_md_card(std::string& out, CardRecordView card, size_t n, size_t count) {
    std::string date = export_date(card);
    std::string title = date.empty() ? "ohne Datum (" + std::to_string(n) + "/" + std::to_string(count) + ")"
                                     : card_title_line(date, int32_t(n), int32_t(count));
    out += "## " + md_escaped(title) + "\n\n";
    std::vector<std::string> text;
    for (int k = 0, lines = card.filled_lines(); k < lines; ++k) text.emplace_back(card.line_trimmed(k));
    append_md_block(out, text);
}

void write_md_cards(const ExportSource& s, ExportWriter& w) {
    w.buffer += "# Gedankenbox\n\n";
    char scratch[card_record_size];
    const size_t count = export_card_count(s);
    bool any = false;
    for (size_t n = 1; n <= count; ++n) {
        CardRecordView card = export_card(s, n, scratch);
        if (card.filled_lines() == 0) continue;  // a blank card says nothing
        any = true;
        append_md_card(w.buffer, card, n, count);
        export_flush_if_full(w);
    }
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
