// The pure parts of the pop-up menu, reachable from tests.
#pragma once

#include <string>
#include <vector>

struct MenuLine {
    char hot = ' ';    // hot key; "-" makes a separator
    char flag = ' ';   // blank: selectable, else dimmed
    std::string text;  // what the line shows
};

std::vector<MenuLine> parse_menu_items(const std::string& items);
bool menu_item_selectable(const MenuLine& item);
// Index in the text of the hot key's first occurrence (any case), or -1.
int menu_hot_position(const MenuLine& item);
// Frame width: the longest text or the title, and a blank and the frame on each side.
int menu_width(const std::vector<MenuLine>& items, const std::string& title);
// The frame character where a separator line meets a side.
char separator_joint(char side, char line, bool left);
