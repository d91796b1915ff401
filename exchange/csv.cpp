// The CSV writer and reader of the export and the import.
#include "exchange/csv.h"

namespace {

// The fixed comma matches only files written with commas; a semicolon or a tab in a field stays
// unquoted.
bool needs_quotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

// Skips the line end at the front of rest: CR LF, LF or a lone CR.
bool take_line_end(CsvReader& r) {
    // The end of the text also ends a row, so a last row without a line end is complete; the line
    // count stays.
    if (r.rest.empty()) return true;
    if (r.rest[0] == '\r') {
        r.rest.remove_prefix(r.rest.size() > 1 && r.rest[1] == '\n' ? 2 : 1);
    } else if (r.rest[0] == '\n') {
        r.rest.remove_prefix(1);
    } else {
        return false;
    }
    ++r.line;
    return true;
}

// A quoted field from its opening quote on; its line ends are kept as they are.
bool quoted_field(CsvReader& r, std::string& field, std::string& error) {
    const long opened = r.line;
    r.rest.remove_prefix(1);
    for (;;) {
        size_t q = r.rest.find('"');
        if (q == std::string_view::npos) {
            error = "Zeile " + std::to_string(opened) + ": das Anführungszeichen wird nicht geschlossen.";
            return false;
        }
        for (size_t k = 0; k < q; ++k) {
            // A CR before an LF is left to the LF, so CR LF counts as one line.
            if (r.rest[k] == '\n' || (r.rest[k] == '\r' && (k + 1 >= r.rest.size() || r.rest[k + 1] != '\n'))) ++r.line;
        }
        field.append(r.rest.substr(0, q));
        r.rest.remove_prefix(q + 1);
        // A quote with no second one behind it closes the field; what follows is left for
        // csv_next_row to judge.
        if (r.rest.empty() || r.rest[0] != '"') return true;
        field += '"';  // a doubled quote
        r.rest.remove_prefix(1);
    }
}

}  // namespace

void csv_append_field(std::string& out, std::string_view field) {
    if (!needs_quotes(field)) {
        out.append(field);
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

bool csv_formula_like(std::string_view field, bool cp437) {
    // Apostrophes already there are skipped, so that guarding can be undone exactly: "'=1" goes
    // out as "''=1" and csv_unguard takes one off again.
    size_t i = field.find_first_not_of('\'');
    if (i == std::string_view::npos) return false;
    const char c = field[i];
    if (c == '=' || c == '@') return true;
    if (c == '\t' || c == '\r') return !cp437;
    if (c != '+' && c != '-') return false;
    if (i + 1 == field.size()) return false;
    const char next = field[i + 1];
    return next != ' ' && !(cp437 && next == '\0');
}

void csv_unguard(std::string& field) {
    // The test runs on what follows the first apostrophe: "'=1+1" becomes "=1+1", while "'abc"
    // keeps its apostrophe.
    if (!field.empty() && field[0] == '\'' && csv_formula_like(std::string_view(field).substr(1))) field.erase(0, 1);
}

bool csv_next_row(CsvReader& r, std::vector<std::string>& fields, std::string& error) {
    fields.clear();
    error.clear();
    // False with an empty error means the end of the text; callers tell it from a failure by that.
    if (r.rest.empty()) return false;
    for (;;) {
        std::string field;
        if (!r.rest.empty() && r.rest[0] == '"') {
            if (!quoted_field(r, field, error)) return false;
        } else {
            // The zero only ends the set for find_first_of; it is not itself a stop.
            const char stops[] = {r.separator, '\r', '\n', '\0'};
            size_t end = r.rest.find_first_of(stops);
            if (end == std::string_view::npos) end = r.rest.size();
            field.assign(r.rest.substr(0, end));
            r.rest.remove_prefix(end);
        }
        fields.push_back(std::move(field));
        // The loop goes on even when nothing follows the separator, so "a," gives two fields, the
        // second empty.
        if (!r.rest.empty() && r.rest[0] == r.separator) {
            r.rest.remove_prefix(1);
            continue;
        }
        // This fails only after a quoted field, since an unquoted one runs up to a separator, a
        // line end or the end of the text.
        if (take_line_end(r)) return true;
        error = "Zeile " + std::to_string(r.line) + ": nach dem schließenden Anführungszeichen steht noch Text.";
        return false;
    }
}

char csv_header_separator(std::string_view text, std::string_view header) {
    std::vector<std::string> names, fields;
    std::string error;
    CsvReader h{header};
    csv_next_row(h, names, error);
    for (char separator : {',', ';', '\t'}) {
        CsvReader r{text, 1, separator};
        if (csv_next_row(r, fields, error) && fields == names) return separator;
    }
    return 0;
}

namespace {

// The text's rows by one separator, or false when they are no table.
bool table_by(std::string_view text, char separator, CsvTable& t) {
    // The caller passes the same table for each separator, possibly moved from, so it starts
    // afresh.
    t = CsvTable{};
    CsvReader r{text, 1, separator};
    std::vector<std::string> fields;
    std::string error;
    bool ended = false;  // a blank line came: only blank lines may follow
    for (long line = r.line; csv_next_row(r, fields, error); line = r.line) {
        const bool blank = fields.size() == 1 && fields[0].empty();
        if (blank) {
            // Blank lines before the first row are skipped without ending the table.
            ended = !t.rows.empty();
            continue;
        }
        if (ended || fields.size() < 2 || (!t.rows.empty() && fields.size() != t.rows[0].size())) return false;
        t.rows.push_back(fields);
        t.lines.push_back(line);
    }
    if (!error.empty() || t.rows.size() < 2) return false;
    t.separator = separator;
    return true;
}

}  // namespace

CsvTable csv_table(std::string_view text) {
    CsvTable best, t;
    // Only a larger field count replaces the best, so on a tie the earlier separator stays: rows
    // like "a;b,c" give two fields either way and are read by semicolon.
    for (char separator : {';', ',', '\t'})
        if (table_by(text, separator, t) && (!best.separator || t.rows[0].size() > best.rows[0].size()))
            best = std::move(t);
    return best;
}
