// The JSON export: one document of the cards, the memo and the notebook
// with its pages as a 25-row screen shows them.
#include <charconv>
#include <cstring>

#include "cards/dates.h"
#include "exchange/export_parts.h"
#include "notebook/files.h"
#include "platform/text/cp437_out.h"
#include "ui/text.h"

namespace {

// Escaping runs after the conversion to UTF-8. The bytes of a multi-byte character are all 0x80 or
// above, so the test for quote and backslash can't hit inside one. Nothing else is escaped: JSON
// forbids raw control characters in a string, so the conversion must not yield any.
void append_json_string(std::string& out, std::string_view cp437_text) {
    out += '"';
    std::string utf8 = utf8_of(cp437_text);
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// ISO 8601 beside the stored form: "1994-12-24", or null for no calendar date.
void append_json_iso(std::string& out, std::string_view day_month_year) {
    // The quotes belong to the value here, because null has to stand without them.
    std::string iso = card_date_iso(day_month_year);
    out += iso.empty() ? "null" : "\"" + iso + "\"";
}

// The memo's stamp MM-DD-YYYY as day.month.year, for its ISO form.
std::string memo_day_month_year(const std::string& stamp) {
    // "12-24-1994" gives "24", "12" and "1994", joined as "24.12.1994". A stamp of another length
    // or without the two dashes gives an empty string.
    if (stamp.size() != 10 || stamp[2] != '-' || stamp[5] != '-') return "";
    return stamp.substr(3, 2) + "." + stamp.substr(0, 2) + "." + stamp.substr(6, 4);
}

// The caller keeps begin + count within lines. Blank lines among the counted ones stay as "", so a
// line's index in the array is still its row.
void append_json_lines(std::string& out, const std::vector<std::string>& lines, size_t begin, size_t count) {
    out += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        append_json_string(out, rtrim(lines[begin + i]));
    }
    out += ']';
}

// A card at most: the names and separators, the number, the date three
// times (shown, ISO, weekday) and four lines, each byte escaped or of three.
constexpr size_t kCardRoom =
    160 + 3 * cp437_out_room(card_date_size) + card_line_count * (cp437_out_room(card_line_size) + 2);

// Copies without a terminator and without a bounds check; kCardRoom has to cover everything
// put_json_card writes through it, so a longer key or a new field needs more room there.
char* put_literal(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// One card of the "karten" list, after a comma but for the first.
char* put_json_card(char* p, CardRecordView card, size_t n) {
    // The comma leads rather than follows because workers format blocks independently: n counts
    // through the whole file, so only the very first card goes without one and the blocks join up
    // as they are.
    p = put_literal(p, n == 1 ? "\n    {\"nummer\": " : ",\n    {\"nummer\": ");
    p = std::to_chars(p, p + 20, n).ptr;
    char date[card_date_size];
    const size_t date_size = export_date_into(card, date);
    p = put_literal(p, ", \"datum\": ");
    p = put_cp437_as_json_string(p, date, date_size);
    p = put_literal(p, ", \"datum_iso\": ");
    const DateFacts facts = date_facts({date, date_size});
    // The fixed offsets hold only for a full DD.MM.YYYY, hence the check: "24.12.1994" has its
    // year at 6, month at 3 and day at 0.
    if (facts.calendar) {  // DD.MM.YYYY as YYYY-MM-DD
        *p++ = '"';
        p = put_literal(p, {date + 6, 4});
        *p++ = '-';
        p = put_literal(p, {date + 3, 2});
        *p++ = '-';
        p = put_literal(p, {date, 2});
        *p++ = '"';
    } else {
        p = put_literal(p, "null");
    }
    p = put_literal(p, ", \"wochentag\": \"");
    // An empty prefix is fine here and leaves "wochentag" as an empty string.
    p = put_literal(p, facts.weekday_prefix.substr(0, 2));
    p = put_literal(p, "\", \"zeilen\": [");
    const CardLines lines = card.lines();
    // Stops at the card's filled lines, so a blank card gets an empty list, where the CSV row
    // always has its four fields.
    for (int k = 0; k < lines.filled; ++k) {
        if (k) p = put_literal(p, ", ");
        const std::string_view line = card.line(k, lines);
        p = put_cp437_as_json_string(p, line.data(), line.size());
    }
    return put_literal(p, "]}");
}

void write_json_cards(const ExportSource& s, ExportWriter& w) {
    w.buffer += "  \"karten\": [";
    // Each card writes at least its keys, so the result is false only without cards, and the list
    // then closes on the same line as "[]".
    const bool any = export_cards_in_blocks(s, w, kCardRoom, put_json_card);
    w.buffer += any ? "\n  ],\n" : "],\n";
}

void write_json_memo(const MemoExport& memo, std::string& out) {
    out += "  \"memo\": {\n    \"zeilen\": ";
    append_json_lines(out, memo.lines, 0, filled_count(memo.lines, 0, memo.lines.size()));
    out += ",\n    \"datum\": ";
    append_json_string(out, memo.date);
    out += ",\n    \"datum_iso\": ";
    append_json_iso(out, memo_day_month_year(memo.date));
    out += ",\n    \"uhrzeit\": ";
    append_json_string(out, memo.time);
    out += "\n  },\n";
}

// The page count rounds up: 31 lines at 15 a page give (31 + 14) / 15 = 3 pages. A blank page
// between others is kept with empty "zeilen", so page numbers stay without gaps.
void write_json_pages(const ChapterExport& c, size_t lines, std::string& out) {
    const size_t per_page = size_t(export_lines_per_page);
    const size_t pages = (lines + per_page - 1) / per_page;
    out += ",\n        \"seiten\": [";
    for (size_t p = 0; p < pages; ++p) {
        const size_t begin = p * per_page;
        out += p ? ",\n          {\"seite\": " : "\n          {\"seite\": ";
        append_number(out, long(p + 1));
        out += ", \"zeilen\": ";
        append_json_lines(out, c.lines, begin, filled_count(c.lines, begin, page_end(c.lines, begin)));
        out += '}';
    }
    out += pages ? "\n        ]\n      }" : "]\n      }";
}

// The number counts from 1, the keys from 0: chapter 10 takes key "A" and file AT.N10.
void write_json_chapter(const ChapterExport& c, int number, std::string& out) {
    out += "      {\n        \"nummer\": ";
    append_number(out, number);
    out += ",\n        \"taste\": \"";
    out += export_chapter_keys[number - 1];
    out += "\",\n        \"datei\": ";
    append_json_string(out, "AT.N" + std::to_string(number));
    out += ",\n        \"titel\": ";
    append_json_string(out, c.title);
    // One count serves both the flat list and the pages, so the two show the same text.
    const size_t lines = filled_count(c.lines, 0, c.lines.size());
    out += ",\n        \"zeilen\": ";
    append_json_lines(out, c.lines, 0, lines);
    write_json_pages(c, lines, out);
}

void write_json_notebook(const NotebookExport& nb, std::string& out) {
    out += "  \"notizbuch\": {\n    \"geometrie\": {\"bildschirmzeilen\": ";
    append_number(out, export_screen_rows);
    out += ", \"seiten_pro_kapitel\": ";
    append_number(out, pages_per_chapter);
    out += ", \"zeilen_pro_seite\": ";
    append_number(out, export_lines_per_page);
    out += ", \"zeichen_pro_zeile\": ";
    append_number(out, page_width);
    out += "},\n    \"letztes_kapitel\": ";
    append_number(out, nb.last_chapter);
    out += ",\n    \"kapitel\": [\n";
    for (int n = 1; n <= chapter_count; ++n) {
        write_json_chapter(nb.chapters[size_t(n - 1)], n, out);
        // JSON allows no comma after the last element.
        out += n < chapter_count ? ",\n" : "\n";
    }
    out += "    ]\n  }\n";
}

}  // namespace

// The cards and the memo end with their own comma and the notebook with none, so a section added
// or moved must keep that. The tail stays in the buffer until export_flush.
void write_json_export(const ExportSource& s, ExportWriter& w) {
    w.buffer += "{\n";
    write_json_cards(s, w);
    write_json_memo(s.memo, w.buffer);
    write_json_notebook(s.notebook, w.buffer);
    w.buffer += "}\n";
}
