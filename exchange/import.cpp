// The import of cards: a CSV file in the export's columns row by row, any
// other text paragraph by paragraph, converted to CP437 with the nearest
// characters, wrapped to card lines and chained with the continuation mark;
// then the old card file and the new cards written to its replacement.
#include "exchange/import.h"

#include <algorithm>
#include <cstdint>

#include "exchange/csv.h"
#include "base/data_dir.h"
#include "base/errors.h"
#include "platform/bulk_files.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/data_dir.h"
#include "platform/dos.h"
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

constexpr int kAdded = 0, kFailed = 1;

// Cuts the first line of at most width columns off rest, at its last blank
// when the text goes on, and drops the blanks at the cut.
std::string cut_line(std::string& rest, size_t width) {
    if (rest.size() <= width) {
        std::string piece = std::move(rest);
        rest.clear();
        return piece;
    }
    size_t cut = width;  // a word as long as the line is cut where the line ends
    if (rest[width] != ' ') {
        size_t blank = rest.rfind(' ', width - 1);
        if (blank != std::string::npos && !rtrim(std::string_view(rest).substr(0, blank)).empty()) cut = blank;
    }
    std::string piece = rtrim(std::string_view(rest).substr(0, cut));
    size_t next = rest.find_first_not_of(' ', cut);
    rest = next == std::string::npos ? std::string() : rest.substr(next);
    return piece;
}

// One line of UTF-8 text in CP437, its tabs expanded to every eighth column
// and its trailing blanks removed. Tabs and line ends are taken from the
// UTF-8 text, so that the CP437 bytes of the glyphs ○ ◙ ♪ stay characters.
std::string import_line(std::string_view utf8, size_t& replaced) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t tab = utf8.find('\t', start);
        out += cp437::from_utf8_nearest(utf8.substr(start, tab == std::string_view::npos ? tab : tab - start), replaced);
        if (tab == std::string_view::npos) break;
        do out += ' ';
        while (out.size() % kTabWidth != 0);
        start = tab + 1;
    }
    return rtrim(out);
}

// The lines of a UTF-8 text (ended by CR LF, LF or a lone CR) in CP437.
std::vector<std::string> split_lines(std::string_view utf8, size_t& replaced) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = utf8.size();
        lines.push_back(import_line(utf8.substr(start, end - start), replaced));
        if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

void append_records(std::string& records, std::vector<Card> cards, const std::string& date) {
    char record[card_record_size];
    for (Card& card : cards) {
        card.date = date;
        encode_card(card, record);
        records.append(record, card_record_size);
    }
}

std::vector<std::string> header_fields() {
    std::vector<std::string> fields;
    CsvReader r{card_csv_header};
    std::string error;
    csv_next_row(r, fields, error);
    return fields;
}

bool is_card_csv(std::string_view utf8) {
    CsvReader r{utf8};
    std::vector<std::string> fields;
    std::string error;
    return csv_next_row(r, fields, error) && fields == header_fields();
}

std::string row_error(long line, const std::string& text) { return "Zeile " + std::to_string(line) + ": " + text; }

// One row of the CSV file: its date as it stands, its four lines as one note.
bool import_csv_row(const std::vector<std::string>& fields, long line, CardImport& result) {
    if (fields.size() > kCsvColumns) {
        result.error = row_error(line, "mehr als " + std::to_string(kCsvColumns) + " Spalten.");
        return false;
    }
    std::string date = fields.size() > kCsvDate ? import_line(fields[kCsvDate], result.replaced) : "";
    if (date.size() > size_t(card_date_size)) {
        result.error = row_error(line, "das Datum \"" + fields[kCsvDate] + "\" ist länger als 10 Zeichen.");
        return false;
    }
    std::vector<std::string> lines;
    for (size_t k = kCsvFirstLine; k < kCsvFirstLine + card_line_count; ++k) {
        std::vector<std::string> parts = split_lines(k < fields.size() ? fields[k] : "", result.replaced);
        if (parts.empty()) parts.emplace_back();
        lines.insert(lines.end(), parts.begin(), parts.end());
    }
    append_records(result.records, note_to_cards(std::move(lines)), date);
    return true;
}

CardImport cards_from_csv(std::string_view utf8) {
    CardImport result;
    CsvReader r{utf8};
    std::vector<std::string> fields;
    csv_next_row(r, fields, result.error);  // the header
    for (;;) {
        const long line = r.line;
        if (!csv_next_row(r, fields, result.error)) break;
        if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
        if (!import_csv_row(fields, line, result)) break;
    }
    if (!result.error.empty()) result.records.clear();
    return result;
}

CardImport cards_from_text(std::string_view utf8, const std::string& today) {
    CardImport result;
    for (std::vector<std::string>& paragraph : text_paragraphs(utf8, result.replaced))
        append_records(result.records, note_to_cards(std::move(paragraph)), today);
    return result;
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

// Writes the old cards and then the new records to the card file's
// replacement. A trailing fragment that counts as a card is filled up with
// zero bytes, as reading it does, so the new cards start on a record.
int append_to_card_file(const std::string& records, int32_t& old_count) {
    const std::string name = card_file_path("C:\\");
    RecordFile file;
    FileMapping map;
    int64_t length = 0;
    int e = record_open_read_only(name, file);
    if (e == dos_error::file_not_found) e = 0;
    else if (!e && !(e = record_length(file, length))) e = map_record_file(file, size_t(length), map);
    old_count = card_count_of(length);
    const int64_t old_bytes = int64_t(old_count) * card_record_size;
    if (!e && int64_t(old_count) + int64_t(records.size() / card_record_size) > INT32_MAX) e = dos_error::disk_full;
    FileReplacement out;
    if (!e) e = replace_begin(name, old_bytes + int64_t(records.size()), out);
    if (!e && length > 0) e = replace_write(out, map.data, size_t(std::min(length, old_bytes)));
    if (!e && length < old_bytes) e = replace_write(out, std::string(size_t(old_bytes - length), '\0').data(), size_t(old_bytes - length));
    if (!e) e = replace_write(out, records.data(), records.size());
    if (!e) e = replace_commit(out);
    else replace_abandon(out);
    unmap_record_file(map);
    record_close(file);
    return e;
}

std::string count_text(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<Card> note_to_cards(std::vector<std::string> lines) {
    while (!lines.empty() && rtrim(lines.back()).empty()) lines.pop_back();
    std::vector<Card> cards;
    Card card;
    int slot = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string rest = rtrim(lines[i]);
        do {
            const bool last_piece = i + 1 == lines.size() && rest.size() <= kLine;
            const bool marked = slot == card_line_count - 1 && !last_piece;
            std::string piece = cut_line(rest, marked ? card_marked_line_room : kLine);
            card.text_lines[size_t(slot)] = marked ? card_marked_line(piece) : piece;
            if (++slot == card_line_count) {
                cards.push_back(std::move(card));
                card = Card{};
                slot = 0;
            }
        } while (!rest.empty());
    }
    if (slot > 0 || cards.empty()) cards.push_back(std::move(card));
    return cards;
}

std::vector<std::vector<std::string>> text_paragraphs(std::string_view utf8, size_t& replaced) {
    std::vector<std::vector<std::string>> paragraphs;
    bool open = false;
    for (std::string& line : split_lines(utf8, replaced)) {
        if (line.empty()) {
            open = false;
            continue;
        }
        if (!open) paragraphs.emplace_back();
        open = true;
        paragraphs.back().push_back(std::move(line));
    }
    return paragraphs;
}

CardImport cards_from_import_file(std::string_view utf8, const std::string& today) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);  // a byte order mark is no character
    return is_card_csv(utf8) ? cards_from_csv(utf8) : cards_from_text(utf8, today);
}

int run_card_import_command(const std::string& host_path, std::FILE* out, std::FILE* err) {
    std::string bytes;
    int e = dos_read_host_file(host_path == "-" ? "/dev/stdin" : host_path, bytes, kMaxImportBytes + 1);
    if (e) return fail(err, host_path + ": " + cp437::to_utf8(error_text(dos_error::read_error(e))));
    if (bytes.size() > kMaxImportBytes) return fail(err, host_path + ": Die Datei ist für den Import zu groß (über 1 GB).");
    CardImport cards = cards_from_import_file(bytes, today_text());
    bytes = std::string();
    if (!cards.error.empty()) return fail(err, host_path + ": " + cards.error + " Es wurde nichts importiert.");
    dos_init();
    std::string reason;
    if (!take_data_dir(reason)) return fail(err, reason + " Es wurde nichts importiert.");
    const std::string dir = cp437::to_utf8(dos_home_dir());
    int32_t old_count = 0;
    const size_t added = cards.records.size() / card_record_size;
    if (added > 0) e = append_to_card_file(cards.records, old_count);
    data_dir_unlock();  // the card file is complete: the process may end any time
    if (e) return fail(err, dir + "/GEDANKEN.TEL: " + cp437::to_utf8(error_text(e)) + " Es wurde nichts importiert.");
    std::string report = count_text(added, "Karte", "Karten") + " hinzugefügt.\n";
    if (cards.replaced > 0)
        report += count_text(cards.replaced, "Zeichen", "Zeichen") + " ohne Entsprechung in Codepage 437 ersetzt.\n";
    std::fputs(report.c_str(), out);
    std::fflush(out);
    return kAdded;
}
