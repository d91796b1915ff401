// Page editor commands beyond typing: lines, pages, the block file and
// search and replace. The pure operations work on plain lists so that they
// can run without a screen; the command_* procedures ask their questions
// and call them.
#pragma once

#include <string>
#include <vector>

#include "editor/editor.h"

struct EditorTexts {
    std::string editor_search;   // last search text, upper-cased; kept between uses of the editor
    std::string editor_replace;  // last replacement text, case kept
};
extern EditorTexts editor_texts;

// page is a page buffer (1..lines, each exactly width).
void insert_page_line(std::vector<std::string>& page, int line, int width);
void delete_page_line(std::vector<std::string>& page, int line, int width);
// True when one of lines[first..last] is not blank.
bool lines_have_text(const std::vector<std::string>& lines, int first, int last);

// Replaces every find of search (upper-cased) in the upper-cased line by
// replacement, never searching inside inserted text; the result is cut to width.
std::string replace_in_line(const std::string& line, const std::string& search, const std::string& replacement,
                            int width);
void replace_on_page(std::vector<std::string>& page, const std::string& search, const std::string& replacement,
                     int width);

// Block file lines over the first lines of the page; every line then made
// exactly width long. A missing file changes nothing.
void read_block_into_page(std::vector<std::string>& page, int width);
void write_page_to_block(const std::vector<std::string>& page);

// Whole pages of a document of page_count pages: an empty page before page
// (the last one drops off), and removal of page (an empty one is added at the end).
void insert_document_page(std::vector<std::string>& document, int page, int lines_per_page, int page_count);
void delete_document_page(std::vector<std::string>& document, int page, int lines_per_page, int page_count);

// The page of the document's last text, the buffer counting for the shown page.
int last_text_page(const PageEditor& ed);

// The commands as the editor's keys start them.
void command_insert_line(PageEditor& ed);
void command_delete_line(PageEditor& ed);
void command_block(PageEditor& ed);
void command_search_replace(PageEditor& ed);
void command_insert_page(PageEditor& ed);
void command_delete_page(PageEditor& ed);
