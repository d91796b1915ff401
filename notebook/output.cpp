// The notebook's output menu: printing and plain-text export of pages and chapters.
#include "notebook/output.h"

NotebookOutput notebook_output;

void run_output_menu(PageEditor&) {}
void print_page(PageEditor&) {}
void print_chapter(PageEditor&) {}
void export_page(PageEditor&) {}
void export_chapter(PageEditor&) {}
