// "gedan --suche BEGRIFF --alles": the cards as --suche prints them, then
// every page of the memo and of the 15 chapters that matches the term, with
// the page's lines that hold a part. Only reads, as --suche does.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cards/search.h"

// One matching page: its number (from 1, pages of 15 lines) and the lines
// that hold a part, each with its number within the page (from 1).
struct PageHit {
    int page = 0;
    std::vector<std::pair<int, std::string>> lines;  // CP437, trailing blanks removed
};

// The pages of lines (a document from element 0, pages of lines_per_page)
// that match the term: a term with "+" needs every part on the same page,
// one with "," any part, a plain term the whole of it; a part is looked for
// within one line. Pages without text never match.
std::vector<PageHit> matching_pages(const SearchTerm& term, const std::vector<std::string>& lines, int lines_per_page);

// The block a hit prints, UTF-8: the heading line, then "NN: text" per line.
std::string page_hit_output(const std::string& utf8_heading, const PageHit& hit);

// Exit status as run_card_search_command's: 0 a card or a page matched, 1
// nothing did, 2 an error, told on err.
int run_search_all_command(const std::string& utf8_term, std::FILE* out, std::FILE* err);
