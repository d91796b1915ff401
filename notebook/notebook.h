// The notebook: chapter menu and chapter titles.
#pragma once

#include <string>
#include <vector>

#include "print/profile.h"

void run_notebook_menu(const std::string& stem, int frame_attr, int text_attr, int accent_attr, OutputProfile& profile);

// The menu's items text for the titles list (element 0 unused here).
std::string chapter_menu_items(const std::vector<std::string>& titles);
