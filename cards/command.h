// "gedan --suche BEGRIFF": the cards that match a term, printed to standard
// output without starting the screen. Only reads: no file is created and
// nothing is locked, so it works while the program runs.
#pragma once

#include <cstdio>
#include <string>

// One card as the command writes it, UTF-8: the title line, then the
// non-blank lines without their trailing blanks.
std::string card_search_output(const char* record, int card, int count);

// Searches with a term typed on the command line (UTF-8). Exit status: 0 a
// card matched, 1 none did (also without a card file), 2 an error, told on err.
int run_card_search_command(const std::string& utf8_term, std::FILE* out, std::FILE* err);
