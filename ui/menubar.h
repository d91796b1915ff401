// The horizontal menu bar: items spread over a width, chosen with keys or
// the mouse, the choice reported as its text (the caller's menu_result).
#pragma once

#include <string>
#include <vector>

// The laid-out bar: the display line and, per item (from element 1 on), its
// first and last column in that line and its text.
struct MenuBarLayout {
    std::string items;               // the items text it was built from
    std::string line;                // the display line, exactly width long
    int count = 0;                   // number of items
    std::vector<int> first, last;    // 1-based columns of each item in line
    std::vector<std::string> texts;  // each item's text as shown
};

// Lays out items over width columns; width grows to the display line's
// length when the items need more.
MenuBarLayout menu_bar_layout(const std::string& items, int& width);

// Shows the bar and returns when an item is chosen (index > 0) or the bar is
// left with Esc or an exit key (index = minus the item under the bar).
// result is the chosen item's text, or the key text of the key that left
// it; a carriage return in result on entry chooses the current item at once.
void run_menu_bar(int row, int col, int& width, const std::string& items, int& index, int bar_attr, int current_attr,
                  int chosen_attr, int mouse_mode, const std::string& exit_keys, std::string& result);
