// The memo pad: one page shown at start and from the menu.
#pragma once

#include <string>
#include <vector>

#include "print/profile.h"

// The mode is profile.memo_mode: 0 start-up, -1 menu.
void memo_pad(const std::string& file, OutputProfile& profile);

// memo[1..17]: lines 1-15 the text, 16 the date, 17 the time.
inline constexpr int memo_text_lines = 15;
inline constexpr int memo_list_lines = 17;
inline constexpr int memo_width = 63;
// The longest memo line read and written back as it stands (a line the
// editor has not cut).
inline constexpr size_t memo_line_bytes = size_t(1) << 20;

// Blank text lines become one blank; gives the last other one (0 if none).
int prepare_memo_lines(std::vector<std::string>& memo);
// Removes "<" and ">" from the text lines (the menu would read them as item marks).
void strip_item_marks(std::vector<std::string>& memo, int last_filled);
// The memo menu's items: the four commands and the lines as dimmed items.
std::string memo_menu_items(const std::vector<std::string>& memo, int last_filled);
// Lines 16 and 17 as the stamp writes them: a date MM-DD-YYYY and a time
// HH:MM:SS, either of them empty.
bool memo_stamp_lines(const std::string& date, const std::string& time);
// Stamps lines 16 and 17 with the date and time and writes the file. Text
// found on those lines moves after them; the file's lines beyond 17 and
// the bytes after a ^Z stay after them.
void stamp_and_save_memo(std::vector<std::string>& memo, const std::string& file);
// Prints the date title and lines 1..last_filled through the print engine.
void print_memo(const std::vector<std::string>& memo, int last_filled, const OutputProfile& profile);
// Empties the memo list and deletes the file.
void empty_memo(std::vector<std::string>& memo, const std::string& file);
