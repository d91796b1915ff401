// The export's CSV read back: the header row found with its separator, then
// each row's date and four lines made into cards, or none at all when a row
// is broken.
#include "exchange/card_csv.h"
#include "exchange/csv.h"
#include "exchange/import_parts.h"

namespace {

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
    if (fields.size() > card_csv_columns) {
        result.error = row_error(line, "mehr als " + std::to_string(card_csv_columns) + " Spalten.");
        return false;
    }
    const std::string date_field = field_at(fields, card_csv_date_column);
    std::string date;
    if (!import_date(import_line(date_field, result.replaced), date)) {
        result.error = row_error(
            line, "das Datum \"" + date_field + "\" ist keins (TT.MM.JJJJ, JJJJ-MM-TT, T.M.JJJJ oder TT.MM.JJ).");
        return false;
    }
    std::vector<std::string> lines;
    for (size_t k = card_csv_first_line_column; k < card_csv_first_line_column + card_line_count; ++k) {
        std::vector<std::string> parts = import_lines(field_at(fields, k), result.replaced);
        if (parts.empty()) parts.emplace_back();
        lines.insert(lines.end(), parts.begin(), parts.end());
    }
    append_note_records(result.records, lines, date);
    return true;
}

}  // namespace

char card_csv_separator(std::string_view utf8) { return csv_header_separator(utf8, card_csv_header); }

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
