// A table of the user's own (a spreadsheet saved as CSV, an address or
// to-do list): each row a card, its date from a column of dates, its other
// columns a line each.
#include <algorithm>

#include "exchange/csv.h"
#include "exchange/import_parts.h"
#include "ui/text.h"

namespace {

// Tables are looked for in texts up to this size; a larger one is text.
constexpr size_t kMaxTableBytes = size_t(64) << 20;

using Row = std::vector<std::string>;

bool is_date(const std::string& value) {
    std::string date;
    return !ltrim(rtrim(value)).empty() && import_date(value, date);
}

// A column's name: a word or a few, no number, no date, no blank around it.
bool is_name(const std::string& value) {
    if (value.empty() || value.size() > 40 || value.front() == ' ' || value.back() == ' ' || is_date(value))
        return false;
    return std::any_of(value.begin(), value.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    });
}

// ASCII letters in lower case; other bytes as they are.
std::string folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Every value of column c from row first on is a date or empty, and one is a date.
bool dates_in(const std::vector<Row>& rows, size_t first, size_t c) {
    bool any = false;
    for (size_t r = first; r < rows.size(); ++r) {
        if (ltrim(rtrim(rows[r][c])).empty()) continue;
        if (!is_date(rows[r][c])) return false;
        any = true;
    }
    return any;
}

// The first column of dates from row first on, or npos.
size_t date_column(const std::vector<Row>& rows, size_t first) {
    for (size_t c = 0; c < rows[0].size(); ++c)
        if (dates_in(rows, first, c)) return c;
    return std::string::npos;
}

// How the rows are read: a header or none, the date's column, the text's.
struct TablePlan {
    bool header = false;
    size_t date = std::string::npos;  // none: the cards get today's date
    std::vector<size_t> text;
};

// The first row is a header when it holds no date and the rows below have
// a column of dates, or when it holds only names. False when the table has
// neither a header nor a column of dates: it is read as text then.
bool plan_table(const std::vector<Row>& rows, TablePlan& plan) {
    const Row& first = rows[0];
    const bool dated_below = date_column(rows, 1) != std::string::npos;
    plan.header = (std::none_of(first.begin(), first.end(), is_date) && dated_below) ||
                  std::all_of(first.begin(), first.end(), is_name);
    const size_t from = plan.header ? 1 : 0;
    if (plan.header) {
        for (size_t c = 0; c < first.size() && plan.date == std::string::npos; ++c) {
            const std::string name = folded(ltrim(rtrim(first[c])));
            const bool date_name = name == "datum" || name == "date" || name == "tag" || name == "termin";
            if (date_name && dates_in(rows, 1, c)) plan.date = c;
        }
    }
    if (plan.date == std::string::npos) plan.date = date_column(rows, from);
    if (!plan.header && plan.date == std::string::npos) return false;
    for (size_t c = 0; c < first.size(); ++c)
        if (c != plan.date) plan.text.push_back(c);
    return true;
}

std::string column_name(const TablePlan& plan, const Row& first, size_t c) {
    return plan.header ? "»" + first[c] + "«" : "Spalte " + std::to_string(c + 1);
}

std::string column_list(const TablePlan& plan, const Row& first, const std::vector<size_t>& columns) {
    std::string list;
    for (size_t c : columns) list += (list.empty() ? "" : ", ") + column_name(plan, first, c);
    return list;
}

// --spalten NAME,NAME... (names of the header, or numbers from 1) into the
// text columns; false with error for one the table does not have.
bool choose_columns(const std::string& choice, const Row& first, TablePlan& plan, std::string& error) {
    std::vector<size_t> all(first.size());
    for (size_t c = 0; c < all.size(); ++c) all[c] = c;
    plan.text.clear();
    for (size_t at = 0; at <= choice.size();) {
        size_t end = std::min(choice.find(',', at), choice.size());
        const std::string want = ltrim(rtrim(choice.substr(at, end - at)));
        at = end + 1;
        size_t found = std::string::npos;
        if (!want.empty() && want.find_first_not_of("0123456789") == std::string::npos) {
            const size_t n = want.size() < 6 ? size_t(std::stoul(want)) : 0;
            if (n >= 1 && n <= first.size()) found = n - 1;
        }
        for (size_t c = 0; c < first.size() && found == std::string::npos && plan.header; ++c)
            if (folded(ltrim(rtrim(first[c]))) == folded(want)) found = c;
        if (found == std::string::npos) {
            error = "--spalten: eine Spalte »" + want +
                    "« gibt es nicht (die Spalten: " + column_list(plan, first, all) + ").";
            return false;
        }
        plan.text.push_back(found);
    }
    return true;
}

const char* separator_name(char separator) {
    return separator == ';' ? "Semikolon" : separator == ',' ? "Komma" : "Tabulator";
}

}  // namespace

bool cards_from_table(std::string_view utf8, const std::string& columns, std::string_view today, CardImport& result) {
    if (utf8.size() > kMaxTableBytes) return false;
    const CsvTable table = csv_table(utf8);
    TablePlan plan;
    if (!table.separator || !plan_table(table.rows, plan)) return false;
    const Row& first = table.rows[0];
    if (!columns.empty() && !choose_columns(columns, first, plan, result.error)) return true;
    result.reading =
        std::string("als Tabelle mit ") + separator_name(table.separator) + ": " +
        (plan.date == std::string::npos ? "Datum von heute" : "Datum aus " + column_name(plan, first, plan.date)) +
        ", Text aus " + column_list(plan, first, plan.text);
    for (size_t r = plan.header ? 1 : 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        std::string date(today);
        if (plan.date != std::string::npos) import_date(import_line(row[plan.date], result.replaced), date);
        std::vector<std::string> lines;
        for (size_t c : plan.text) {
            if (ltrim(rtrim(row[c])).empty()) continue;
            for (std::string& line : import_lines(row[c], result.replaced)) lines.push_back(std::move(line));
        }
        append_note_records(result.records, lines, date);
    }
    return true;
}
