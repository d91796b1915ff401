// The notebook's output menu: print or export the page or the chapter.
#pragma once

#include <string>

#include "editor/editor.h"

struct NotebookOutput {
    std::string export_path;  // path of the last export, kept between uses
};
extern NotebookOutput notebook_output;

void run_output_menu(PageEditor& ed);
void print_page(PageEditor& ed);
void print_chapter(PageEditor& ed);
void export_page(PageEditor& ed);
void export_chapter(PageEditor& ed);
