// The export: the data directory's files read once (the card file mapped,
// the memo and the notebook as line lists), then written as one CSV, JSON or
// Markdown document in UTF-8, in large pieces, into a new file that replaces
// the target only when it is complete (or to standard output).
#include "exchange/export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "cards/dates.h"
#include "cards/print.h"
#include "cards/store.h"
#include "exchange/csv.h"
#include "exchange/import.h"
#include "base/errors.h"
#include "memo/memo.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

constexpr size_t kFlushBytes = size_t(1) << 20;
// The notebook as a 25-row screen shows it.
constexpr int kScreenRows = 25;
const int kLinesPerPage = lines_per_page_for_rows(kScreenRows);
// A chapter is read as far as a 50-row screen writes it: pages edited there
// reach beyond the 25-row chapter's 270 lines and would be lost otherwise.
// Those lines continue the pages of 15 past the 18th.
const int kChapterLines = pages_per_chapter * lines_per_page_for_rows(50);
const char kChapterKeys[] = "123456789ABCDEF";

constexpr int kDone = 0, kFailed = 1, kUsage = 2;

// --- text pieces ------------------------------------------------------------

bool is_blank_byte(char c) { return c == ' ' || c == '\0'; }

// Length without trailing blanks (zero bytes of a record never written count as blanks).
size_t trimmed_length(const char* p, size_t n) {
    while (n > 0 && is_blank_byte(p[n - 1])) --n;
    return n;
}

// CP437 bytes as UTF-8; printable ASCII runs are copied as they are.
void append_utf8(std::string& out, const char* p, size_t n) {
    size_t i = 0;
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

// A CSV field from CP437 bytes. Printable ASCII is copied as it is; only
// "," and the quote make it quoted, as no byte turns into a line end. The
// test runs over the whole field without branches, so that it vectorises.
void append_csv_cp437(std::string& out, const char* p, size_t n) {
    unsigned char wide = 0, quote = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        wide |= static_cast<unsigned char>(c - 0x20) >= 0x5F;  // outside 0x20..0x7E
        quote |= (c == ',') | (c == '"');
    }
    if (quote) csv_append_field(out, utf8_of(std::string_view(p, n)));
    else if (wide) append_utf8(out, p, n);
    else out.append(p, n);
}

void append_json_string(std::string& out, std::string_view cp437_text) {
    out += '"';
    std::string utf8 = utf8_of(cp437_text);
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void append_number(std::string& out, long n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
}

// --- what the files hold ------------------------------------------------------

// The number of lines up to the last one with text, among lines[begin, end).
size_t filled_count(const std::vector<std::string>& lines, size_t begin, size_t end) {
    size_t n = end;
    while (n > begin && rtrim(lines[n - 1]).empty()) --n;
    return n - begin;
}

// The end of the page of 15 that starts at begin; the last one of a 50-row
// chapter is shorter.
size_t page_end(const std::vector<std::string>& lines, size_t begin) {
    return std::min(lines.size(), begin + size_t(kLinesPerPage));
}

size_t card_count(const ExportSource& s) { return size_t(card_count_of(int64_t(s.length))); }

// Card n (from 1); a trailing fragment is filled up with zero bytes in scratch.
const char* record_of(const ExportSource& s, size_t n, char* scratch) {
    size_t at = (n - 1) * card_record_size;
    if (at + card_record_size <= s.length) return s.records + at;
    std::memset(scratch, 0, card_record_size);
    std::memcpy(scratch, s.records + at, s.length - at);
    return scratch;
}

std::string_view line_of(const char* record, int k) {
    const char* p = record + card_date_size + k * card_line_size;
    return std::string_view(p, trimmed_length(p, card_line_size));
}

std::string date_of(const char* record) {
    std::string date(record, card_date_size);
    for (char& c : date)
        if (c == '\0') c = ' ';
    return rtrim(date);
}

int lines_of_card(const char* record) {
    int n = card_line_count;
    while (n > 0 && line_of(record, n - 1).empty()) --n;
    return n;
}

// "Mo" for a date that has a weekday.
std::string weekday_of(const std::string& date) {
    std::string prefix = weekday_prefix(date);
    return prefix.substr(0, prefix.find(':'));
}

// The weekdays of the dates seen last, as a million cards share a few
// thousand dates: each slot holds one date and its weekday.
class WeekdayCache {
public:
    const std::string& of(const std::string& date) {
        uint32_t h = 2166136261u;
        for (char c : date) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        Slot& slot = slots_[h % slots_.size()];
        if (!slot.used || slot.date != date) {
            slot.used = true;
            slot.date = date;
            slot.weekday = weekday_of(date);
        }
        return slot.weekday;
    }

private:
    struct Slot {
        bool used = false;
        std::string date, weekday;
    };
    std::array<Slot, 65536> slots_;
};

// --- CSV ------------------------------------------------------------------------

// One card as its CSV row: number, date, weekday prefix, the four lines.
void append_card_csv_row(std::string& out, const char* record, int32_t number, WeekdayCache& weekdays) {
    append_number(out, number);
    out += ',';
    std::string date = date_of(record);
    append_csv_cp437(out, date.data(), date.size());
    out += ',';
    out += weekdays.of(date);
    for (int k = 0; k < card_line_count; ++k) {
        out += ',';
        std::string_view line = line_of(record, k);
        append_csv_cp437(out, line.data(), line.size());
    }
    out += "\r\n";
}

void write_csv(const ExportSource& s, ExportWriter& w) {
    w.buffer.append(card_csv_header);
    w.buffer += "\r\n";
    char scratch[card_record_size];
    const size_t count = card_count(s);
    auto weekdays = std::make_unique<WeekdayCache>();
    for (size_t n = 1; n <= count; ++n) {
        append_card_csv_row(w.buffer, record_of(s, n, scratch), int32_t(n), *weekdays);
        if (w.buffer.size() >= kFlushBytes) export_flush(w);
    }
}

// --- JSON -----------------------------------------------------------------------

void append_json_lines(std::string& out, const std::vector<std::string>& lines, size_t begin, size_t count) {
    out += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        append_json_string(out, rtrim(lines[begin + i]));
    }
    out += ']';
}

void write_json_cards(const ExportSource& s, ExportWriter& w) {
    char scratch[card_record_size];
    const size_t count = card_count(s);
    auto weekdays = std::make_unique<WeekdayCache>();
    w.buffer += "  \"karten\": [";
    for (size_t n = 1; n <= count; ++n) {
        const char* record = record_of(s, n, scratch);
        std::string date = date_of(record);
        w.buffer += n == 1 ? "\n    {\"nummer\": " : ",\n    {\"nummer\": ";
        append_number(w.buffer, long(n));
        w.buffer += ", \"datum\": ";
        append_json_string(w.buffer, date);
        w.buffer += ", \"wochentag\": ";
        append_json_string(w.buffer, weekdays->of(date));
        w.buffer += ", \"zeilen\": [";
        for (int k = 0, lines = lines_of_card(record); k < lines; ++k) {
            if (k) w.buffer += ", ";
            append_json_string(w.buffer, line_of(record, k));
        }
        w.buffer += "]}";
        if (w.buffer.size() >= kFlushBytes) export_flush(w);
    }
    w.buffer += count ? "\n  ],\n" : "],\n";
}

void write_json_memo(const MemoExport& memo, std::string& out) {
    out += "  \"memo\": {\n    \"zeilen\": ";
    append_json_lines(out, memo.lines, 0, filled_count(memo.lines, 0, memo.lines.size()));
    out += ",\n    \"datum\": ";
    append_json_string(out, memo.date);
    out += ",\n    \"uhrzeit\": ";
    append_json_string(out, memo.time);
    out += "\n  },\n";
}

void write_json_chapter(const ChapterExport& c, int number, std::string& out) {
    out += "      {\n        \"nummer\": ";
    append_number(out, number);
    out += ",\n        \"taste\": \"";
    out += kChapterKeys[number - 1];
    out += "\",\n        \"datei\": ";
    append_json_string(out, "AT.N" + std::to_string(number));
    out += ",\n        \"titel\": ";
    append_json_string(out, c.title);
    const size_t lines = filled_count(c.lines, 0, c.lines.size());
    out += ",\n        \"zeilen\": ";
    append_json_lines(out, c.lines, 0, lines);
    out += ",\n        \"seiten\": [";
    const size_t pages = (lines + size_t(kLinesPerPage) - 1) / size_t(kLinesPerPage);
    for (size_t p = 0; p < pages; ++p) {
        const size_t begin = p * size_t(kLinesPerPage);
        out += p ? ",\n          {\"seite\": " : "\n          {\"seite\": ";
        append_number(out, long(p + 1));
        out += ", \"zeilen\": ";
        append_json_lines(out, c.lines, begin, filled_count(c.lines, begin, page_end(c.lines, begin)));
        out += '}';
    }
    out += pages ? "\n        ]\n      }" : "]\n      }";
}

void write_json_notebook(const NotebookExport& nb, std::string& out) {
    out += "  \"notizbuch\": {\n    \"geometrie\": {\"bildschirmzeilen\": ";
    append_number(out, kScreenRows);
    out += ", \"seiten_pro_kapitel\": ";
    append_number(out, pages_per_chapter);
    out += ", \"zeilen_pro_seite\": ";
    append_number(out, kLinesPerPage);
    out += ", \"zeichen_pro_zeile\": ";
    append_number(out, page_width);
    out += "},\n    \"letztes_kapitel\": ";
    append_number(out, nb.last_chapter);
    out += ",\n    \"kapitel\": [\n";
    for (int n = 1; n <= chapter_count; ++n) {
        write_json_chapter(nb.chapters[size_t(n - 1)], n, out);
        out += n < chapter_count ? ",\n" : "\n";
    }
    out += "    ]\n  }\n";
}

void write_json(const ExportSource& s, ExportWriter& w) {
    w.buffer += "{\n";
    write_json_cards(s, w);
    write_json_memo(s.memo, w.buffer);
    write_json_notebook(s.notebook, w.buffer);
    w.buffer += "}\n";
}

// --- Markdown -------------------------------------------------------------------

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

void write_md_cards(const ExportSource& s, ExportWriter& w) {
    w.buffer += "# Gedankenbox\n\n";
    char scratch[card_record_size];
    const size_t count = card_count(s);
    bool any = false;
    for (size_t n = 1; n <= count; ++n) {
        const char* record = record_of(s, n, scratch);
        const int lines = lines_of_card(record);
        if (lines == 0) continue;  // a blank card says nothing
        any = true;
        std::string date = date_of(record);
        std::string title = date.empty() ? "ohne Datum (" + std::to_string(n) + "/" + std::to_string(count) + ")"
                                         : card_title_line(date, int32_t(n), int32_t(count));
        w.buffer += "## " + md_escaped(title) + "\n\n";
        std::vector<std::string> text;
        for (int k = 0; k < lines; ++k) text.emplace_back(line_of(record, k));
        append_md_block(w.buffer, text);
        if (w.buffer.size() >= kFlushBytes) export_flush(w);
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
    out += "## Kapitel " + std::string(1, kChapterKeys[number - 1]);
    if (!rtrim(c.title).empty()) out += ": " + md_escaped(rtrim(c.title));
    out += "\n\n";
    for (size_t begin = 0; begin < lines; begin += size_t(kLinesPerPage)) {
        const size_t filled = filled_count(c.lines, begin, page_end(c.lines, begin));
        if (filled == 0) continue;  // an empty page between others
        out += "### Seite " + std::to_string(begin / size_t(kLinesPerPage) + 1) + "\n\n";
        append_md_block(out, std::vector<std::string>(c.lines.begin() + long(begin),
                                                      c.lines.begin() + long(begin + filled)));
    }
}

void write_md(const ExportSource& s, ExportWriter& w) {
    write_md_cards(s, w);
    write_md_memo(s.memo, w.buffer);
    w.buffer += "# Notizbuch\n\n";
    const size_t before = w.buffer.size();
    for (int n = 1; n <= chapter_count; ++n) write_md_chapter(s.notebook.chapters[size_t(n - 1)], n, w.buffer);
    if (w.buffer.size() == before) w.buffer += "Das Notizbuch ist leer.\n\n";
    w.buffer.pop_back();  // one line end at the end of the document
}

// --- reading the data directory -----------------------------------------------------

// A text-line file into lines[first..]; a missing file is empty. The error
// number of any other failure.
int read_export_lines(const std::string& file, std::vector<std::string>& lines, int first) {
    int16_t has_text = 0, error = 0;
    read_lines(lines, file, has_text, error, first);
    return error == dos_error::file_not_found ? 0 : error;
}

void cut_all(std::vector<std::string>& lines, size_t width) {
    for (std::string& line : lines)
        if (line.size() > width) line.resize(width);
}

int load_memo(MemoExport& memo, std::string& failed) {
    std::vector<std::string> list(memo_list_lines + 1);
    failed = "AT.NRT";
    if (int e = read_export_lines("C:\\AT.NRT", list, 1)) return e;
    memo.lines.assign(list.begin() + 1, list.begin() + 1 + memo_text_lines);
    cut_all(memo.lines, memo_width);
    memo.date = rtrim(list[memo_text_lines + 1]);
    memo.time = rtrim(list[memo_text_lines + 2]);
    return 0;
}

int load_notebook(NotebookExport& nb, std::string& failed) {
    const std::string stem = "C:\\AT";
    std::vector<std::string> titles(chapter_count + 1);
    failed = "AT.N0";
    if (int e = read_export_lines(titles_file_name(stem), titles, 0)) return e;
    nb.last_chapter = number_int(titles[0]);
    if (nb.last_chapter < 0 || nb.last_chapter > chapter_count) nb.last_chapter = 0;
    for (int n = 1; n <= chapter_count; ++n) {
        ChapterExport& c = nb.chapters[size_t(n - 1)];
        c.title = rtrim(titles[size_t(n)].substr(0, chapter_title_length));
        std::vector<std::string> lines(size_t(kChapterLines) + 1);
        failed = "AT.N" + std::to_string(n);
        if (int e = read_export_lines(chapter_file_name(stem, n), lines, 1)) return e;
        c.lines.assign(lines.begin() + 1, lines.end());
        cut_all(c.lines, page_width);
    }
    return 0;
}

int fail(std::FILE* err, const std::string& utf8_message, int status = kFailed) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return status;
}

// The card file mapped into source, or no cards when there is none.
int load_cards(ExportSource& source, RecordFile& file, FileMapping& map) {
    int e = record_open_read_only(card_file_path("C:\\"), file);
    if (e == dos_error::file_not_found) return 0;
    int64_t length = 0;
    if (!e) e = record_length(file, length);
    if (!e) e = map_record_file(file, size_t(length), map);
    source.records = map.data;
    source.length = map.length;
    return e;
}

// Writes the document to a new file beside target and puts it in place.
int export_to_file(ExportFormat format, const ExportSource& source, const std::string& target) {
    FileReplacement file;
    if (int e = replace_begin_host(target, 0, file)) return e;
    ExportWriter w;
    w.file = &file;
    write_export(format, source, w);
    export_flush(w);
    if (w.error) {
        replace_abandon(file);
        return w.error;
    }
    return replace_commit(file);
}

}  // namespace

void export_emit(ExportWriter& w, std::string_view utf8) {
    w.buffer.append(utf8);
    if (w.buffer.size() >= kFlushBytes) export_flush(w);
}

void export_flush(ExportWriter& w) {
    if (w.file) {
        if (!w.error) w.error = replace_write(*w.file, w.buffer.data(), w.buffer.size());
    } else if (w.stream) {
        if (std::fwrite(w.buffer.data(), 1, w.buffer.size(), w.stream) != w.buffer.size()) w.stream_failed = true;
    } else {
        return;  // kept in the buffer
    }
    w.buffer.clear();
}

bool export_format_of(const std::string& name, ExportFormat& format) {
    if (name == "csv") format = ExportFormat::csv;
    else if (name == "json") format = ExportFormat::json;
    else if (name == "md") format = ExportFormat::markdown;
    else return false;
    return true;
}

void write_export(ExportFormat format, const ExportSource& source, ExportWriter& w) {
    switch (format) {
    case ExportFormat::csv: write_csv(source, w); break;
    case ExportFormat::json: write_json(source, w); break;
    case ExportFormat::markdown: write_md(source, w); break;
    }
}

int run_export_command(const std::string& format_name, const std::string& target, std::FILE* out,
                       std::FILE* err) {
    ExportFormat format;
    if (!export_format_of(format_name, format))
        return fail(err, "--export kennt die Formate csv, json und md, nicht \"" + format_name + "\".", kUsage);
    dos_init(false);
    const std::string dir = cp437::to_utf8(dos_home_dir());
    ExportSource source;
    RecordFile file;
    FileMapping map;
    std::string failed = "GEDANKEN.TEL";
    int e = load_cards(source, file, map);
    if (!e) e = load_memo(source.memo, failed);
    if (!e) e = load_notebook(source.notebook, failed);
    if (e && dos_home_missing()) e = 0;  // no data directory yet is an empty one
    e = dos_error::read_error(e);
    int status = kDone;
    if (e == dos_error::drive_not_ready || e == dos_error::path_not_found) {
        status = fail(err, "Das Datenverzeichnis " + dir + " ist nicht nutzbar.");
    } else if (e) {
        status = fail(err, dir + "/" + failed + ": " + cp437::to_utf8(error_text(e)));
    } else {
        std::FILE* stream = target.empty() || target == "-" ? out : open_host_stream(target, e);
        if (e) {
            status = fail(err, target + ": " + cp437::to_utf8(error_text(e)));
        } else if (!stream) {
            if ((e = export_to_file(format, source, target)))
                status = fail(err, target + ": " + cp437::to_utf8(error_text(e)));
        } else {
            ExportWriter w;
            w.stream = stream;
            write_export(format, source, w);
            export_flush(w);
            if (w.stream_failed || std::fflush(stream) != 0 || std::ferror(stream))
                status = fail(err, (stream == out ? std::string("Die Ausgabe") : target) +
                                       " konnte nicht geschrieben werden.");
            if (stream != out) std::fclose(stream);
        }
    }
    unmap_record_file(map);
    record_close(file);
    return status;
}
