// The notebook: chapter menu and chapter titles.
#pragma once

#include <string>
#include <vector>

#include "print/profile.h"

void run_notebook_menu(const std::string& stem, int frame_attr, int text_attr, int accent_attr, OutputProfile& profile);

// One chapter straight in the page editor, opened on a page with the cursor
// at a line and column (editor/editor.h's EditorStart), as the chapter menu
// opens it; saved when it is left. The menu and its remembered chapter stay
// as they are.
void run_notebook_chapter(const std::string& stem, int frame_attr, int text_attr, int accent_attr,
                          OutputProfile& profile, int chapter, int page, int line, int column);
// The lines per page a chapter opened now gets (the 50-line mode where the
// terminal has the rows).
int notebook_lines_per_page();

// The menu's items text for the titles list (element 0 unused here).
std::string chapter_menu_items(const std::vector<std::string>& titles);
