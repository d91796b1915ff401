// What the import's files share: CP437 lines from UTF-8 text, a note's
// lines made into records, the paragraphs of a text and the rows of a CSV
// file as cards. Only exchange/import*.cpp include it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/record.h"
#include "exchange/import.h"

// Records are handed on in blocks of this size: whole pages of records.
inline constexpr size_t import_record_block = size_t(4096) * card_record_size;
// Takes the records of a block and empties them.
using RecordFlush = std::function<void(std::string&)>;

// One line of UTF-8 text in CP437, tabs expanded, trailing blanks removed
// (line ends in it stay); characters replaced on the way are counted.
std::string import_line(std::string_view utf8, size_t& replaced);
// The lines of a UTF-8 text in CP437, split at CR LF, LF or CR.
std::vector<std::string> import_lines(std::string_view utf8, size_t& replaced);

// The cards of one note (CP437 lines) appended to records, each with date.
void append_note_records(std::string& records, const std::vector<std::string>& lines, std::string_view date);

// The paragraphs of a text into result's records, each wrapped as its
// lines come (a line is known to be a paragraph's last when the next one
// is blank); flush, when given, takes the records a block at a time.
void cards_from_text(std::string_view utf8, std::string_view today, bool join_lines, CardImport& result,
                     RecordFlush flush = {});

// The separator of a text that starts with the export's header row, or 0.
char card_csv_separator(std::string_view utf8);
// The rows of the export's CSV into result's records; on an error none.
void cards_from_csv(std::string_view utf8, char separator, CardImport& result);

// The rows of a table of the user's own into result's records, as
// cards_from_import_file reads one (columns as --spalten names them); false
// when the text is no such table. result.reading says how it was read.
bool cards_from_table(std::string_view utf8, const std::string& columns, std::string_view today, CardImport& result);
