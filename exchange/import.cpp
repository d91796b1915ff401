// The import of cards: the file's bytes read as UTF-8, UTF-16, code page
// 437 or Windows-1252, refused when they are no text; a CSV file in the
// export's columns row by row, any other text paragraph by paragraph,
// converted to CP437 with the nearest characters, wrapped to card lines and
// chained with the continuation mark; then the old card file kept as
// GEDANKEN.BAK and the old cards and the new ones written to its replacement.
#include "exchange/import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>

#include "base/data_dir.h"
#include "base/errors.h"
#include "cards/dates.h"
#include "exchange/csv.h"
#include "platform/files/bulk_files.h"
#include "platform/files/data_dir.h"
#include "platform/files/dos.h"
#include "platform/files/end_signals.h"
#include "platform/files/file_stamp.h"
#include "platform/process/clock.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

constexpr size_t kLine = card_line_size;
constexpr int kTabWidth = 8;
// The columns of the export: number, date, weekday, the four lines.
constexpr size_t kCsvColumns = 7, kCsvDate = 1, kCsvFirstLine = 3;
// An import file is read whole; a card file of this size is already far
// beyond what anyone writes by hand.
constexpr size_t kMaxImportBytes = size_t(1) << 30;
// Paragraphs ending in "_" named one by one in the message; the rest are counted.
constexpr size_t kNamedParagraphs = 20;

constexpr int kAdded = 0, kFailed = 1;

const char* const kBackupFile = "C:\\GEDANKEN.BAK";
// Beside the backup: which card file the import wrote (its stamp), and
// whether there was one before.
const char* const kImportStampFile = "C:\\GEDANKEN.IMP";

// --- what the bytes are ------------------------------------------------------------

// The code page 437 letters of German DOS texts: ü ä Ä ö Ö Ü ß.
bool is_cp437_letter(unsigned char c) {
    return c == 0x81 || c == 0x84 || c == 0x8E || c == 0x94 || c == 0x99 || c == 0x9A || c == 0xE1;
}

// Windows-1252 from 0x80 to 0x9F; 0 where it has no character.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void append_code_point(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 after its byte order mark; a lone surrogate becomes U+FFFD (then "?").
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) -> char32_t {
        unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_code_point(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        append_code_point(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    if (bytes.size() % 2) append_code_point(out, 0xFFFD);  // half a character at the end
    return out;
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) out += c;  // controls stay controls
        else out += cp437::utf8_of(static_cast<unsigned char>(c));
    }
    return out;
}

std::string windows1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) out += c;
        else if (b >= 0xA0) append_code_point(out, b);
        else append_code_point(out, kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : 0xFFFD);
    }
    return out;
}

// Text, not a program or a spreadsheet's archive: no zero byte, and control
// bytes (other than tab, line ends, form feed and ^Z) at most 1 % of all.
bool is_text(std::string_view bytes) {
    size_t controls = 0;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 32) continue;
        if (b == 0) return false;
        controls += b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A;
    }
    return controls * 100 <= bytes.size();
}

// More than half of the bytes above 0x7F are German letters of code page 437.
bool looks_like_cp437(std::string_view bytes) {
    size_t high = 0, letters = 0;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) continue;
        ++high;
        letters += is_cp437_letter(b);
    }
    return letters * 2 > high;
}

// --- lines and cards -----------------------------------------------------------------

std::string_view without_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view without_leading_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Cuts the first line of at most width columns off rest, at its last blank
// when the text goes on, and drops the blanks at the cut. Only rest's front
// moves, so cutting a long line is linear in its length.
std::string_view cut_line(std::string_view& rest, size_t width) {
    if (rest.size() <= width) {
        std::string_view piece = rest;
        rest = {};
        return piece;
    }
    size_t cut = width;  // a word as long as the line is cut where the line ends
    if (rest[width] != ' ') {
        size_t blank = rest.rfind(' ', width - 1);
        if (blank != std::string_view::npos && !without_trailing_blanks(rest.substr(0, blank)).empty()) cut = blank;
    }
    std::string_view piece = without_trailing_blanks(rest.substr(0, cut));
    size_t next = rest.find_first_not_of(' ', cut);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    return piece;
}

// One line of UTF-8 text appended to out in CP437, its tabs expanded to
// every eighth column of the line and its trailing blanks removed. Tabs and
// line ends are taken from the UTF-8 text, so that the CP437 bytes of the
// glyphs ○ ◙ ♪ stay characters.
void append_import_line(std::string& out, std::string_view utf8, size_t& replaced) {
    const size_t start = out.size();
    size_t missing = 0;  // counted in replaced too
    for (size_t from = 0;;) {
        const size_t tab = utf8.find('\t', from);
        cp437::append_utf8_nearest(out, utf8.substr(from, tab == std::string_view::npos ? tab : tab - from), replaced,
                                   missing);
        if (tab == std::string_view::npos) break;
        do out += ' ';
        while ((out.size() - start) % kTabWidth != 0);
        from = tab + 1;
    }
    size_t end = out.size();
    while (end > start && out[end - 1] == ' ') --end;
    out.resize(end);
}

std::string import_line(std::string_view utf8, size_t& replaced) {
    std::string out;
    append_import_line(out, utf8, replaced);
    return out;
}

// Calls line(text) for each line of a text, ended by CR LF, LF or a lone CR.
// The next LF is looked for once, not once a line, so a file of lone CRs
// stays linear.
template <class Line>
void each_line(std::string_view text, Line&& line) {
    const char* const data = text.data();
    const size_t size = text.size();
    auto next_lf = [&](size_t from) {
        const void* lf = std::memchr(data + from, '\n', size - from);
        return lf ? size_t(static_cast<const char*>(lf) - data) : size;
    };
    size_t start = 0;
    size_t lf = size > 0 ? next_lf(0) : size;
    while (start < size) {
        const void* cr = std::memchr(data + start, '\r', lf - start);
        const size_t end = cr ? size_t(static_cast<const char*>(cr) - data) : lf;
        line(text.substr(start, end - start));
        start = end + 1 == lf && cr ? lf + 1 : end + 1;  // CR LF ends one line
        if (start > lf && start < size) lf = next_lf(start);
    }
}

// The lines of a UTF-8 text in CP437.
std::vector<std::string> split_lines(std::string_view utf8, size_t& replaced) {
    std::vector<std::string> lines;
    each_line(utf8, [&](std::string_view line) { lines.push_back(import_line(line, replaced)); });
    return lines;
}

// Calls line(text, number) for each line with text of a UTF-8 text, in
// CP437 (a view valid during the call) with its line number from 1, and
// end() after the last line of each paragraph. One buffer serves every
// line, so a text of any length costs no allocation a line, and a
// paragraph of any length no more memory than its longest line.
template <class Line, class End>
void each_paragraph_line(std::string_view utf8, size_t& replaced, Line&& line, End&& end) {
    std::string bytes;
    long number = 0;
    bool open = false;  // a paragraph has begun
    each_line(utf8, [&](std::string_view text) {
        ++number;
        bytes.clear();
        append_import_line(bytes, text, replaced);
        if (bytes.empty()) {  // a blank line
            if (open) end();
            open = false;
            return;
        }
        open = true;
        line(std::string_view(bytes), number);
    });
    if (open) end();
}

// The cards of one note as its lines come, handed to sink line by line
// (sink.line(slot, text, marked), text at most card_marked_line_room
// characters when marked) and card by card (sink.end()); the rules are
// note_to_cards'.
template <class Sink>
struct NoteWrap {
    Sink* sink;
    int slot = 0;
    int chained = 0;  // cards of the current chain before this one
    bool ended = false;

    // One line; last tells that no line with text follows in the note.
    void line(std::string_view text, bool last) {
        std::string_view rest = without_trailing_blanks(text);
        do {
            const bool last_piece = last && rest.size() <= kLine;
            const bool marked = slot == card_line_count - 1 && !last_piece && chained < import_chain_cards - 1;
            sink->line(slot, cut_line(rest, marked ? card_marked_line_room : kLine), marked);
            if (++slot == card_line_count) {
                sink->end();
                ended = true;
                slot = 0;
                chained = marked ? chained + 1 : 0;
            }
        } while (!rest.empty());
    }
    // After the note: the card begun, or one blank card for a note without text.
    void finish() {
        if (slot > 0 || !ended) sink->end();
        *this = NoteWrap{sink};
    }
};

template <class Sink>
void wrap_note(std::span<const std::string_view> lines, Sink& sink) {
    size_t count = lines.size();
    while (count > 0 && without_trailing_blanks(lines[count - 1]).empty()) --count;
    NoteWrap<Sink> wrap{&sink};
    for (size_t i = 0; i < count; ++i) wrap.line(lines[i], i + 1 == count);
    wrap.finish();
}

// Cards as Card values.
struct CardList {
    std::vector<Card> cards;
    bool open = false;

    void line(int slot, std::string_view text, bool marked) {
        if (!open) cards.emplace_back();
        open = true;
        cards.back().text_lines[size_t(slot)] = marked ? card_marked_line(text) : std::string(text);
    }
    void end() {
        if (!open) cards.emplace_back();
        open = false;
    }
};

// Cards as records appended to records, each with date; whenever they
// reach a block, flush (when given) takes them and empties records.
constexpr size_t kRecordBlock = size_t(4096) * card_record_size;  // 904 KB, whole pages of records
struct RecordCards {
    std::string& records;
    std::string_view date;
    std::function<void(std::string&)> flush;  // none: the records stay
    bool open = false;

    void start() {
        const size_t at = records.size();
        records.resize(at + card_record_size, ' ');
        std::memcpy(records.data() + at, date.data(), std::min(date.size(), size_t(card_date_size)));
        open = true;
    }
    void line(int slot, std::string_view text, bool marked) {
        if (!open) start();
        char* field = records.data() + records.size() - card_record_size + card_date_size + slot * card_line_size;
        std::memcpy(field, text.data(), text.size());
        if (marked) field[card_marked_line_room] = card_continuation_mark;
    }
    void end() {
        if (!open) start();
        open = false;
        if (flush && records.size() >= kRecordBlock) flush(records);
    }
};

void append_records(std::string& records, const std::vector<std::string>& lines, std::string_view date) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    RecordCards sink{records, date, {}};
    wrap_note(views, sink);
}

// --- CSV ---------------------------------------------------------------------------------

std::vector<std::string> header_fields() {
    std::vector<std::string> fields;
    CsvReader r{card_csv_header};
    std::string error;
    csv_next_row(r, fields, error);
    return fields;
}

// The separator of a file that starts with the export's header row, or 0.
char card_csv_separator(std::string_view utf8) {
    const std::vector<std::string> header = header_fields();
    for (char separator : {',', ';', '\t'}) {
        CsvReader r{utf8, 1, separator};
        std::vector<std::string> fields;
        std::string error;
        if (csv_next_row(r, fields, error) && fields == header) return separator;
    }
    return 0;
}

std::string row_error(long line, const std::string& text) { return "Zeile " + std::to_string(line) + ": " + text; }

// The field as the card gets it: the export's guard against formulas taken off.
std::string field_at(const std::vector<std::string>& fields, size_t k) {
    if (k >= fields.size()) return "";
    std::string field = fields[k];
    csv_unguard(field);
    return field;
}

// One row of the CSV file: its date, its four lines as one note.
bool import_csv_row(const std::vector<std::string>& fields, long line, CardImport& result) {
    if (fields.size() > kCsvColumns) {
        result.error = row_error(line, "mehr als " + std::to_string(kCsvColumns) + " Spalten.");
        return false;
    }
    const std::string date_field = field_at(fields, kCsvDate);
    std::string date;
    if (!import_date(import_line(date_field, result.replaced), date)) {
        result.error = row_error(
            line, "das Datum \"" + date_field + "\" ist keins (TT.MM.JJJJ, JJJJ-MM-TT, T.M.JJJJ oder TT.MM.JJ).");
        return false;
    }
    std::vector<std::string> lines;
    for (size_t k = kCsvFirstLine; k < kCsvFirstLine + card_line_count; ++k) {
        std::vector<std::string> parts = split_lines(field_at(fields, k), result.replaced);
        if (parts.empty()) parts.emplace_back();
        lines.insert(lines.end(), parts.begin(), parts.end());
    }
    append_records(result.records, lines, date);
    return true;
}

// The rows of a CSV file into result's records; on an error none.
void cards_from_csv(std::string_view utf8, char separator, CardImport& result) {
    CsvReader r{utf8, 1, separator};
    std::vector<std::string> fields;
    csv_next_row(r, fields, result.error);  // the header
    for (;;) {
        const long line = r.line;
        if (!csv_next_row(r, fields, result.error)) break;
        if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
        if (!import_csv_row(fields, line, result)) break;
    }
    if (!result.error.empty()) result.records.clear();
}

// The paragraphs of a text into result's records, each wrapped as its
// lines come (a line is known to be a paragraph's last when the next one
// is blank); flush, when given, takes the records a block at a time.
void cards_from_text(std::string_view utf8, std::string_view today, bool join_lines, CardImport& result,
                     std::function<void(std::string&)> flush = {}) {
    RecordCards sink{result.records, today, std::move(flush)};
    NoteWrap<RecordCards> wrap{&sink};
    std::string held;   // the paragraph's line before the one now read
    std::string prose;  // with join_lines: the paragraph's lines as one
    long first = 0, count = 0;
    each_paragraph_line(
        utf8, result.replaced,
        [&](std::string_view line, long number) {
            if (count == 0) first = number;
            else if (!join_lines) wrap.line(held, false);
            if (join_lines && prose.empty()) {
                prose = line;
            } else if (join_lines) {
                prose += ' ';
                prose += without_leading_blanks(line);
            }
            held.assign(line);
            ++count;
        },
        [&] {
            // The printout continues a card whose last character is "_", whatever put it there.
            if (held.back() == card_continuation_mark) result.underscored.emplace_back(first, first + count - 1);
            wrap.line(join_lines ? prose : held, true);
            wrap.finish();
            prose.clear();
            count = 0;
        });
}

// The text of an import file as UTF-8, a view of bytes or of utf8, without
// DOS's end-of-file mark; false with result.error for a file that is no text.
bool import_file_text(std::string_view bytes, std::string& utf8, std::string_view& text, CardImport& result) {
    if (!import_text(bytes, utf8, result.encoding, result.error, &text)) return false;
    while (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
    return true;
}

std::string today_text() {
    std::string date;
    german_date(dos_date(), date);
    return date;
}

int fail(std::FILE* err, const std::string& utf8_message) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return kFailed;
}

// --- the card file and its backup ---------------------------------------------------

// The old card file's bytes as GEDANKEN.BAK, and beside it the stamp of the
// new card file and whether there was an old one.
int keep_backup(const FileMapping& old, bool had_file, const FileReplacement& replacement) {
    FileReplacement bak;
    int e = replace_begin(kBackupFile, int64_t(old.length), bak);
    if (!e && old.length > 0) e = replace_write(bak, old.data, old.length);
    if (!e) e = replace_commit(bak);
    else replace_abandon(bak);
    FileStamp stamp;
    if (!e) e = replacement_stamp(replacement, stamp);
    if (!e)
        e = dos_replace_file(kImportStampFile,
                             file_stamp_text(stamp) + "\r\n" + number_text(had_file ? -1 : 0) + "\r\n");
    return e;
}

// The card file's replacement: the old cards, then the new records as they
// come. It is begun with the first records, so an import without cards
// writes nothing; the old file is kept as GEDANKEN.BAK before the new one
// takes its name.
struct CardFileAppend {
    RecordFile file;
    FileMapping map;
    FileReplacement out;
    bool begun = false, had_file = false;
    int32_t old_count = 0;
    size_t added = 0;  // new records
    int error = 0;     // the first failure; nothing is written after it
};

// Copies the old cards. A trailing fragment that counts as a card is filled
// up with zero bytes, as reading it does, so the new cards start on a record.
void begin_card_file_append(CardFileAppend& a, size_t first_bytes) {
    a.begun = true;
    const std::string name = card_file_path("C:\\");
    int64_t length = 0;
    int e = record_open_read_only(name, a.file);
    a.had_file = e != dos_error::file_not_found;
    if (!a.had_file) e = 0;
    else if (!e && !(e = record_length(a.file, length))) e = map_record_file(a.file, size_t(length), a.map);
    a.old_count = card_count_of(length);
    const int64_t old_bytes = int64_t(a.old_count) * card_record_size;
    // Room for the old cards and the first block; a disk that fills later fails at a write.
    if (!e) e = replace_begin(name, old_bytes + int64_t(first_bytes), a.out);
    if (!e && length > 0) e = replace_write(a.out, a.map.data, size_t(std::min(length, old_bytes)));
    if (!e && length < old_bytes) {
        const std::string zeros(size_t(old_bytes - length), '\0');
        e = replace_write(a.out, zeros.data(), zeros.size());
    }
    a.error = e;
}

// Writes the records and empties them.
void append_card_records(CardFileAppend& a, std::string& records) {
    if (records.empty()) return;
    if (!a.begun) begin_card_file_append(a, records.size());
    const size_t count = records.size() / card_record_size;
    if (!a.error && int64_t(a.old_count) + int64_t(a.added + count) > INT32_MAX) a.error = dos_error::disk_full;
    if (!a.error) a.error = replace_write(a.out, records.data(), records.size());
    a.added += count;
    records.clear();
}

// Keeps the backup and puts the new file in place, or drops it after a failure.
int finish_card_file_append(CardFileAppend& a) {
    if (!a.begun) return 0;
    int e = a.error;
    if (!e) e = keep_backup(a.map, a.had_file, a.out);
    if (!e) e = replace_commit(a.out);
    else replace_abandon(a.out);
    unmap_record_file(a.map);
    record_close(a.file);
    return e;
}

std::string count_text(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string lines_text(const std::pair<long, long>& lines) {
    return lines.first == lines.second ? std::to_string(lines.first)
                                       : std::to_string(lines.first) + "-" + std::to_string(lines.second);
}

// The paragraphs whose text ends in "_", by their lines.
std::string underscore_report(const std::vector<std::pair<long, long>>& paragraphs) {
    if (paragraphs.empty()) return "";
    std::string text = paragraphs.size() == 1
                           ? "Ein Absatz endet auf \"_\" und wird beim Drucken mit der nächsten Karte verbunden: Zeile"
                           : std::to_string(paragraphs.size()) +
                                 " Absätze enden auf \"_\" und werden beim Drucken mit der jeweils nächsten Karte "
                                 "verbunden: Zeilen";
    for (size_t i = 0; i < paragraphs.size() && i < kNamedParagraphs; ++i)
        text += (i ? ", " : " ") + lines_text(paragraphs[i]);
    if (paragraphs.size() > kNamedParagraphs) text += ", ...";
    return text + ".\n";
}

}  // namespace

std::vector<Card> note_to_cards(const std::vector<std::string>& lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    CardList list;
    wrap_note(views, list);
    return std::move(list.cards);
}

std::vector<std::vector<std::string>> text_paragraphs(std::string_view utf8, size_t& replaced,
                                                      std::vector<long>* first_lines) {
    std::vector<std::vector<std::string>> paragraphs;
    if (first_lines) first_lines->clear();
    bool open = false;
    each_paragraph_line(
        utf8, replaced,
        [&](std::string_view line, long number) {
            if (!open) {
                paragraphs.emplace_back();
                if (first_lines) first_lines->push_back(number);
            }
            open = true;
            paragraphs.back().emplace_back(line);
        },
        [&] { open = false; });
    return paragraphs;
}

bool import_text(std::string_view bytes, std::string& utf8, std::string& encoding, std::string& error,
                 std::string_view* view) {
    utf8.clear();
    const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    if (utf16) {
        encoding = "UTF-16";
        utf8 = utf16_to_utf8(bytes.substr(2), bytes[0] == '\xFE');
        bytes = utf8;
    }
    if (!is_text(bytes)) {
        error = "Die Datei ist keine Textdatei (Nullbytes oder Steuerzeichen).";
        utf8.clear();
        return false;
    }
    if (utf16) {
        if (view) *view = utf8;
        return true;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);  // a byte order mark is no character
    if (cp437::is_utf8(bytes)) {
        encoding = "UTF-8";
        if (view) *view = bytes;  // no copy of a large file that is UTF-8 already
        else utf8.assign(bytes);
        return true;
    } else if (looks_like_cp437(bytes)) {
        encoding = "Codepage 437";
        utf8 = cp437_to_utf8(bytes);
    } else {
        encoding = "Windows-1252";
        utf8 = windows1252_to_utf8(bytes);
    }
    if (view) *view = utf8;
    return true;
}

bool import_date(std::string_view text, std::string& date) {
    const std::string t = ltrim(rtrim(text));
    // Runs of digits between the separator sep, each as long as the lengths allow.
    auto parts = [&](char sep, std::vector<std::string>& out) {
        out.clear();
        size_t start = 0;
        for (;;) {
            size_t end = t.find(sep, start);
            std::string part = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
            out.push_back(part);
            if (end == std::string::npos) return out.size() == 3;
            start = end + 1;
        }
    };
    auto two = [](int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); };
    auto converted = [&](int y, int m, int d) {
        if (!is_calendar_date(y, m, d)) return false;
        date = two(d) + "." + two(m) + "." + std::to_string(y);
        return true;
    };
    std::vector<std::string> p;
    if (t.empty()) {
        date.clear();
        return true;
    }
    if (parts('.', p) && p[0].size() == 2 && p[1].size() == 2 && p[2].size() == 4) {
        date = t;  // the stored form, as the card file holds it
        return true;
    }
    if (parts('-', p) && p[0].size() == 4 && p[1].size() == 2 && p[2].size() == 2)
        return converted(std::stoi(p[0]), std::stoi(p[1]), std::stoi(p[2]));
    if (parts('.', p) && p[0].size() <= 2 && p[1].size() <= 2 && (p[2].size() == 4 || p[2].size() == 2)) {
        int y = std::stoi(p[2]);
        if (p[2].size() == 2) y += y < 70 ? 2000 : 1900;
        return converted(y, std::stoi(p[1]), std::stoi(p[0]));
    }
    return false;
}

CardImport cards_from_import_file(std::string_view bytes, const std::string& today, bool join_lines) {
    CardImport result;
    std::string utf8;
    std::string_view text;
    if (!import_file_text(bytes, utf8, text, result)) return result;
    if (char separator = card_csv_separator(text)) cards_from_csv(text, separator, result);
    else cards_from_text(text, today, join_lines, result);
    return result;
}

int run_card_import_command(const std::string& host_path, bool join_lines, std::FILE* out, std::FILE* err) {
    // The default directory is made as the program's start makes it; a
    // GEDAN_HOME that does not exist is a typo, not a new directory.
    dos_init(false);
    if (dos_home_missing() && dos_home_chosen())
        return fail(err, "Das Datenverzeichnis " + cp437::to_utf8(dos_home_dir()) +
                             " gibt es nicht. Es wurde nichts importiert.");
    command_signals_install("Der Import wurde abgebrochen.");
    std::string bytes;
    bool too_large = false;
    int e = dos_read_host_file(host_path == "-" ? "/dev/stdin" : host_path, bytes, kMaxImportBytes, too_large);
    if (e) return fail(err, host_path + ": " + cp437::to_utf8(error_text(dos_error::read_error(e))));
    if (too_large) return fail(err, host_path + ": Die Datei ist für den Import zu groß (über 1 GB).");
    CardImport cards;
    std::string utf8;
    std::string_view text;
    if (!import_file_text(bytes, utf8, text, cards))
        return fail(err, host_path + ": " + cards.error + " Es wurde nichts importiert.");
    // A CSV file is read whole first, so a bad row imports nothing; plain
    // text cannot fail and goes to the card file a block at a time.
    const char separator = card_csv_separator(text);
    if (separator) {
        cards_from_csv(text, separator, cards);
        if (!cards.error.empty()) return fail(err, host_path + ": " + cards.error + " Es wurde nichts importiert.");
        bytes = std::string();
        utf8 = std::string();
    }
    dos_init(true);
    std::string reason;
    if (!take_data_dir(reason)) return fail(err, reason + " Es wurde nichts importiert.");
    const std::string dir = cp437::to_utf8(dos_home_dir());
    CardFileAppend append;
    if (!separator) {
        cards.records.reserve(kRecordBlock + card_record_size);
        cards_from_text(text, today_text(), join_lines, cards,
                        [&](std::string& records) { append_card_records(append, records); });
    }
    append_card_records(append, cards.records);
    e = finish_card_file_append(append);
    data_dir_unlock();  // the card file is complete: the process may end any time
    if (e) return fail(err, dir + "/GEDANKEN.TEL: " + cp437::to_utf8(error_text(e)) + " Es wurde nichts importiert.");
    const size_t added = append.added;
    std::string report = count_text(added, "Karte", "Karten") + " hinzugefügt (gelesen als " + cards.encoding + ").\n";
    if (cards.replaced > 0)
        report += count_text(cards.replaced, "Zeichen", "Zeichen") + " ohne Entsprechung in Codepage 437 ersetzt.\n";
    report += underscore_report(cards.underscored);
    if (added > 0)
        report += "Die Kartei von vorher steht in " + dir +
                  "/GEDANKEN.BAK (zurück mit gedan --import-karten --rueckgaengig).\n";
    std::fputs(report.c_str(), out);
    std::fflush(out);
    return kAdded;
}

int run_card_import_undo_command(std::FILE* out, std::FILE* err) {
    // Without a data directory there is no import to take back, and a
    // mistyped GEDAN_HOME must not be made.
    dos_init(false);
    if (dos_home_missing())
        return fail(err, "Das Datenverzeichnis " + cp437::to_utf8(dos_home_dir()) +
                             " gibt es nicht. Es wurde nichts zurückgeholt.");
    std::string reason;
    if (!take_data_dir(reason)) return fail(err, reason + " Es wurde nichts zurückgeholt.");
    const std::string dir = cp437::to_utf8(dos_home_dir());
    const std::string card_file = card_file_path("C:\\");
    FileStamp backup, now, recorded;
    std::vector<std::string> record(3);
    int16_t has_text = 0, error = 0;
    read_lines(record, kImportStampFile, has_text, error, 0);
    int status = kFailed;
    if (file_stamp_of(kBackupFile, backup) != 0) {
        status = fail(err, "Es gibt keine " + dir + "/GEDANKEN.BAK, also keinen Import zum Zurücknehmen.");
    } else if (error || !file_stamp_parse(record[0], recorded) || file_stamp_of(card_file, now) != 0 ||
               !(now == recorded)) {
        status = fail(err, dir +
                               "/GEDANKEN.TEL ist nicht mehr die Kartei, die der letzte Import geschrieben hat "
                               "(seitdem geschrieben, geändert oder sortiert); der Import wird nicht zurückgenommen.");
    } else if (int e = dos_exchange_files(card_file, kBackupFile)) {
        status = fail(err, dir + "/GEDANKEN.TEL: " + cp437::to_utf8(error_text(e)) + " Es wurde nichts zurückgeholt.");
    } else {
        dos_delete(kImportStampFile);
        // Without a card file before the import, the empty backup stands for none.
        if (number_int(record[1]) == 0) dos_delete(card_file);
        std::string text = "Der Import ist zurückgenommen: GEDANKEN.TEL hat wieder " +
                           count_text(size_t(card_count_of(backup.size)), "Karte", "Karten") +
                           "; die Kartei des Imports steht jetzt in " + dir + "/GEDANKEN.BAK.\n";
        std::fputs(text.c_str(), out);
        std::fflush(out);
        status = kAdded;
    }
    data_dir_unlock();
    return status;
}
