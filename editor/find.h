// Searching the open document (Alt+W S): from one character after the last
// hit (at first: from the cursor) to the end of the document, page after
// page, without wrapping around.
#pragma once

#include <string>
#include <vector>

struct PageEditor;

// A place in a document: page and line from 1, column from 0. Page 0: none.
struct EditorHit {
    int page = 0, line = 0, column = 0;
};

// The first place at or after from where the upper-cased term occurs in
// the upper-cased text of one line of document pages 1..page_count; a hit
// with page 0 when there is none.
EditorHit find_in_document(const std::vector<std::string>& document, int lines_per_page, int page_count,
                           const std::string& upper_term, EditorHit from);

// The command: asks for the term and shows the hit's page with the cursor
// on its first character, or tells that nothing was found.
void command_find(PageEditor& ed);
