// A document in the user's own editor (Alt+E): its pages go out as UTF-8
// text with LF line ends and a form feed line between two pages, and come
// back through the nearest-character table, wide lines wrapped and pages
// cut where the form feeds are. The pure halves are here for tests; the
// command runs the editor on a private file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"

// Pages 1..page_count of document (lines from element 1), each up to its
// last line with text, trailing blanks removed, then the lines beyond
// (the rest of a chapter's file past its 18th page) as further pages;
// "\f" alone on a line between two pages.
std::string outside_text(const std::vector<std::string>& document, int page_count, int lines_per_page,
                         const std::vector<std::string>& beyond = {});

// The text as it comes back.
struct OutsideTake {
    std::vector<std::string> lines;   // 1..page_count*lines_per_page (element 0 unused), each at most width
    std::vector<std::string> beyond;  // lines past the last page, up to the last one with text
    size_t replaced = 0;              // characters that became their nearest, or "?"
    size_t wrapped = 0;               // lines wider than the page, wrapped at a blank
    size_t moved = 0;                 // lines a full page passed on to the next one
};

// Reads text (UTF-8; CR LF or LF; a line beginning with a form feed starts
// a new page, the rest of it is that page's first line): tabs to every
// eighth column, lines wider than width wrapped at their last blank (a word
// wider than the line at the line's end), a page's lines beyond
// lines_per_page continued on the page after it.
OutsideTake take_outside_text(std::string_view utf8, int page_count, int lines_per_page, int width);

// The notice after a taken text: "3 Zeichen ersetzt, 2 Zeilen umbrochen"
// (only what happened), "Text übernommen" when nothing had to change.
std::string outside_take_notice(const OutsideTake& take);

// Lines of at most width characters from one line: cut at the last blank
// that fits, the blanks at the cut dropped.
std::vector<std::string> wrap_line(std::string_view line, size_t width);

// Alt+E: the whole document into the user's editor and, when it ends well
// with a change, back into the running editor as one step that Ctrl+U
// takes back. A chapter's pages past the 18th (its file's rest) go along
// and come back as the rest; a memo's text longer than its page is not
// taken (it goes to a rescue file). Only documents with a file (a chapter,
// the memo); a card's lines stay with the card editor.
void command_outside_edit(PageEditor& ed);
