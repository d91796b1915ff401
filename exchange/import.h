// "gedan --import-karten DATEI": cards appended to the card file from a CSV
// file in the export's columns, or from any other text, one card per
// paragraph. The card file is replaced as a whole by a new one holding the
// old cards and the new ones, so a failure leaves it as it was; the old one
// stays as GEDANKEN.BAK, which "gedan --import-karten --rueckgaengig" puts
// back as long as the card file is still the one the import wrote.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/store.h"

// The most cards a chain of continued cards holds: as many as one printout carries.
inline constexpr int import_chain_cards = 10;

// The cards of one note, given as CP437 lines without line ends: a line
// longer than a card line is wrapped at its last blank (cut where a word
// fills the whole line), four lines make a card, and a card that the next
// one continues carries "_" in the last column of its last line, as the
// printout joins them; after import_chain_cards cards a new chain begins.
// Trailing empty lines are left out; a note without text gives one blank
// card. Dates are left empty. Linear in the length of the text.
std::vector<Card> note_to_cards(const std::vector<std::string>& lines);

// A UTF-8 text's lines in CP437 (nearest characters, their number added to
// replaced), in paragraphs: split at line ends (CR LF, LF or CR), tabs
// expanded to every eighth column, trailing blanks removed, paragraphs
// separated by blank lines. first_lines, when given, gets the line number
// (from 1) each paragraph starts on.
std::vector<std::vector<std::string>> text_paragraphs(std::string_view utf8, size_t& replaced,
                                                      std::vector<long>* first_lines = nullptr);

// The bytes of an import file as UTF-8: UTF-8 as it stands (without a byte
// order mark); UTF-16 with a byte order mark; other bytes as code page 437
// (old DOS files) when they hold a byte Windows-1252 has no character for
// (0x81 0x8D 0x8F 0x90 0x9D), end as DOS ends a file (CR LF, ^Z), or when
// the bytes above 0x7F are mostly its German letters or, once lines are
// drawn (three box characters in a row), its box drawing; else as
// Windows-1252. encoding names what was read. False with a German
// error for a file that is no text: a zero byte, or more than 1 % control
// bytes other than tab, line end, form feed and ^Z. With view the text is
// given there instead: a view of bytes when they are UTF-8 already (no
// copy), else of utf8.
bool import_text(std::string_view bytes, std::string& utf8, std::string& encoding, std::string& error,
                 std::string_view* view = nullptr);

// How the reading of an import file ended.
enum class ImportInput {
    read,       // whole, in bytes
    too_large,  // longer than the limit: reading stopped there
    not_text,   // a zero byte (outside UTF-16): reading stopped, bytes hold its block
    no_memory,  // within the limit, but more than this process may hold
};
// Reads an import file (a host path as it stands; a pipe or a device to its
// end) into bytes, never more than limit of them; a regular file longer
// than that is refused by its size before a byte is read. The error number
// of a file that could not be read.
int read_import_file(const std::string& host_path, size_t limit, std::string& bytes, ImportInput& how);

// The date of a CSV row as a card stores it: blank, or the stored form
// DD.MM.YYYY as it stands (unchecked, as the card file may hold 31.02.1994);
// YYYY-MM-DD, D.M.YYYY and DD.MM.YY (00-69 20xx, 70-99 19xx) converted.
// False for anything else.
bool import_date(std::string_view text, std::string& date);

// What an import file gives: the new records (226 bytes each), the number
// of characters replaced on the way to CP437, or a German error (then
// nothing is imported).
struct CardImport {
    std::string records;
    size_t replaced = 0;
    std::string encoding;                            // "UTF-8", "UTF-16", "Codepage 437", "Windows-1252"
    std::string reading;                             // how a table was read, empty for text and the export's CSV
    std::vector<std::pair<long, long>> underscored;  // lines of paragraphs whose text ends in "_"
    std::string error;
};
// The file is read as the export's CSV when it begins with its header; as a
// table of the user's own when every line has the same number of fields,
// two or more, by one of ; , and tab (quotes respected), no blank line
// stands among the rows, and the first row holds names or a column holds
// dates: each row a card, dated from a column named Datum, Date, Tag or
// Termin (any case) or else from the first column of dates, its other
// columns (or those columns names, NAME,NAME... or numbers from 1) each
// value a line; else paragraph by paragraph. today is the date text
// plain-text cards get ("24.05.1993"). With join_lines the lines of a
// paragraph are joined before wrapping (prose); otherwise each line starts
// a card line (poems, lists).
CardImport cards_from_import_file(std::string_view bytes, const std::string& today, bool join_lines = false,
                                  const std::string& columns = "");

// Appends the file's cards to the data directory's card file, holding the
// data directory's lock meanwhile: a running gedan, which holds it, keeps
// its card file. Exit status 0 when they were added, 1 on an error (the
// directory in use among them), told on err in German.
int run_card_import_command(const std::string& host_path, bool join_lines, std::FILE* out, std::FILE* err,
                            const std::string& columns = "");
// Puts GEDANKEN.BAK back as the card file, the import's card file becoming
// GEDANKEN.BAK in turn; refused unless the card file is still the one the
// last import wrote. Exit status 0 or 1.
int run_card_import_undo_command(std::FILE* out, std::FILE* err);
