// "gedan --suche BEGRIFF": the cards that match a term, printed to standard
// output without starting the screen, each with the cards that continue it
// as the printout takes them: the title line of the matching card, then the
// lines of every card of the chain up to its last line with text, without
// trailing blanks, in UTF-8; a blank line between two chains. Only reads: no file is created and
// nothing is locked, so it works while the program runs.
#pragma once

#include <cstdio>
#include <string>

// Searches with a term typed on the command line (UTF-8). Exit status: 0 a
// card matched, 1 none did (also without a card file), 2 an error, told on err.
int run_card_search_command(const std::string& utf8_term, std::FILE* out, std::FILE* err);
