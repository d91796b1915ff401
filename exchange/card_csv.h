// The cards as CSV, as the export writes them and the import reads them
// back: the header row and where the columns stand.
#pragma once

#include <cstddef>
#include <string_view>

// A file whose first row is this one, with commas, semicolons (German
// spreadsheets) or tabs between the fields, is read as the export's CSV.
inline constexpr std::string_view card_csv_header = "Nummer,Datum,Wochentag,Zeile 1,Zeile 2,Zeile 3,Zeile 4";

// The columns: number, date, weekday, the four lines.
inline constexpr size_t card_csv_columns = 7;
inline constexpr size_t card_csv_date_column = 1;
inline constexpr size_t card_csv_first_line_column = 3;
