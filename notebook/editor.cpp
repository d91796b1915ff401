// The page editor (being built).
#include "notebook/editor.h"

#include "notebook/files.h"

// Copies pages between the document and the page buffer: load_page notes in shown_page which page
// it took, and store_page writes back there even after current_page has moved on.
void run_page_editor(const std::string&, const std::string&, std::vector<std::string>&, int, int, int, int, int,
                     int, int, int, OutputProfile&) {}

void store_page(PageEditor& ed) { copy_page_in(*ed.document, ed.shown_page, ed.lines_per_page, ed.page_buffer); }

void load_page(PageEditor& ed) {
    copy_page_out(*ed.document, ed.current_page, ed.lines_per_page, ed.width, ed.page_buffer);
    ed.shown_page = ed.current_page;
}
