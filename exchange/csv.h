// Comma-separated values as RFC 4180 has them: fields joined by commas, rows
// ended by CR LF, a field with a comma, a quote or a line end in quotes with
// its quotes doubled. The reader also takes rows ended by a lone LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends one field, quoted when it has to be.
void csv_append_field(std::string& out, std::string_view field);

// Reads rows from a text one at a time.
struct CsvReader {
    std::string_view rest;  // what is still to be read
    long line = 1;          // line of the text where the next row begins
    char separator = ',';   // or ';' (German spreadsheets) or a tab
};

// A field a spreadsheet would evaluate: any number of apostrophes, then
// "=", "@", a tab, a carriage return, or "+" or "-" followed by anything
// but a blank or the end. The export writes such a field with one more
// leading apostrophe, which the import takes off again, so a line such as
// "=1+1" stays text and comes back as it was. With cp437 the field is a
// card's bytes, whose tab and carriage return bytes are glyphs (○ ♪) and
// whose zero bytes show as blanks.
bool csv_formula_like(std::string_view field, bool cp437 = false);
// The import's side: one apostrophe off a field the export guarded.
void csv_unguard(std::string& field);

// The next row's fields; false at the end of the text or on an error, which
// error then names in German (an open quote, text after a closing quote).
bool csv_next_row(CsvReader& reader, std::vector<std::string>& fields, std::string& error);

// The separator (comma, semicolon or tab) by which the text's first row has
// the fields of header, a row of comma-separated names; 0 when none gives them.
char csv_header_separator(std::string_view text, std::string_view header);

// A text as a table: rows of the same number of fields, two or more, by
// one separator (quotes respected), at least two rows, and blank lines only
// after the last row.
struct CsvTable {
    char separator = 0;  // 0: the text is no such table
    std::vector<std::vector<std::string>> rows;
    std::vector<long> lines;  // the line of the text each row begins on
};
// The table by the separator (semicolon, comma or tab) that gives the most
// fields; separator 0 when none gives one.
CsvTable csv_table(std::string_view text);
