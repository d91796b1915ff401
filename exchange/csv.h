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
};

// The next row's fields; false at the end of the text or on an error, which
// error then names in German (an open quote, text after a closing quote).
bool csv_next_row(CsvReader& reader, std::vector<std::string>& fields, std::string& error);
