// "gedan --import-karten DATEI": cards appended to the card file from a CSV
// file in the export's columns, or from any other text, one card per
// paragraph. The card file is replaced as a whole by a new one holding the
// old cards and the new ones, so a failure leaves it as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cards/store.h"

// The export's header row; a file whose first row is this one is read as CSV.
inline constexpr std::string_view card_csv_header = "Nummer,Datum,Wochentag,Zeile 1,Zeile 2,Zeile 3,Zeile 4";

// The cards of one note, given as CP437 lines without line ends: a line
// longer than a card line is wrapped at its last blank (cut where a word
// fills the whole line), four lines make a card, and a card that the next
// one continues carries "_" in the last column of its last line, as the
// printout joins them. Trailing empty lines are left out; a note without
// text gives one blank card. Dates are left empty.
std::vector<Card> note_to_cards(std::vector<std::string> lines);

// A UTF-8 text's lines in CP437 (nearest characters, their number added to
// replaced), in paragraphs: split at line ends (CR LF, LF or CR), tabs
// expanded to every eighth column, trailing blanks removed, paragraphs
// separated by blank lines.
std::vector<std::vector<std::string>> text_paragraphs(std::string_view utf8, size_t& replaced);

// What an import file gives: the new records (226 bytes each), the number
// of characters replaced on the way to CP437, or a German error (then
// nothing is imported).
struct CardImport {
    std::string records;
    size_t replaced = 0;
    std::string error;
};
// today is the date text plain-text cards get ("24.05.1993").
CardImport cards_from_import_file(std::string_view utf8, const std::string& today);

// Appends the file's cards to the data directory's card file, holding the
// data directory's lock meanwhile: a running gedan, which holds it, keeps
// its card file. Exit status 0 when they were added, 1 on an error (the
// directory in use among them), told on err in German.
int run_card_import_command(const std::string& host_path, std::FILE* out, std::FILE* err);
