// "gedan --suche BEGRIFF --alles": the cards as --suche prints them, then
// every page of the memo and of the 15 chapters that matches the term, with
// the page's lines that hold a part. Only reads, as --suche does.
//
// The list inside the program runs the same search a step at a time
// (search_all_step), so that the screen program can show the first places
// while it goes on and stop it at a key.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cards/search.h"
#include "exchange/export.h"
#include "platform/files/dos.h"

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

// --- the same search a step at a time ------------------------------------------

// One matching place: a card, a line of the memo, a line of a chapter's page.
struct SearchPlace {
    enum Kind { in_card, in_memo, in_chapter };
    Kind kind = in_card;
    int32_t card = 0;   // card: its number
    int chapter = 0;    // chapter: 1-15
    int page = 1;       // chapter: the page, in the geometry the run was started with
    int line = 0;       // memo, chapter: the line within the page, from 1
    int column = 0;     // memo, chapter: where the first part found begins in the line, from 0
    std::string date;   // card: the date as stored
    std::string title;  // chapter: its title, trailing blanks removed
    std::string text;   // CP437: the card's lines with text joined by " · ", or the line
    int found_at = -1;  // in text: the first part found, -1 when it is not in text (a card's date)
    int found_length = 0;
};

// What a run has found so far: the cards by number (a term in most of a
// million cards must not cost a text each; read_card_place gives a card's
// when it is shown), then the memo's and the chapters' lines.
struct SearchAllFound {
    std::vector<int32_t> cards;      // in file order
    std::vector<SearchPlace> pages;  // the memo's lines, then chapters 1-15
    size_t size() const { return cards.size() + pages.size(); }
};

// Where a step-by-step run stands. Every step reads one block of cards, the
// memo or one chapter, so that a step is short whatever the files' size.
struct SearchAllRun {
    SearchTerm term;
    int lines_per_page = 15;  // of the chapters' pages
    int stage = 0;            // 0 the cards, 1 the memo, 2-16 chapters 1-15, 17 done
    std::unique_ptr<RecordFileHolder> cards;
    std::unique_ptr<SearchBlock> block;
    int32_t card_count = 0, next_card = 1;
    std::unique_ptr<NotebookExport> notebook;  // read with the first chapter's step
    int error = 0;                             // a read error ended the run (DOS error number)
    std::string failed_file;                   // the file it came from (DOS name in the data directory)
};

// A run over the data directory for a term (CP437, as typed), chapters in
// pages of lines_per_page lines.
void search_all_begin(SearchAllRun& run, const std::string& cp437_term, int lines_per_page);
// True while steps remain (no error, not every file read yet).
bool search_all_running(const SearchAllRun& run);
// One step; what it found is appended. False once the run is over (also
// after an error, which run.error then holds).
bool search_all_step(SearchAllRun& run, SearchAllFound& found);
// A matching card as a place, read from the card file; an error number in error.
SearchPlace read_card_place(const SearchTerm& term, int32_t card, int& error);
// Where the first part of the term begins in a text (CP437), -1 if nowhere;
// length is the part's length.
int first_part_at(const SearchTerm& term, const std::string& text, int& length);
