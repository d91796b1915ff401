// The pop-up menu routines every module asks its questions with.
#pragma once

#include <string>

void prepare_menu_mouse(int row, int col, const std::string& items, int& quit_no);
// Shows a menu and leaves it open; the caller reads menu_choice and
// last_key_code and closes it with close_menu.
void run_popup_menu(int row, int& col, const std::string& title, const std::string& items, int& quit_no);
void preselect_menu_item(int current, int target);
// Text split at "≡" under a Quit item; returns when the user leaves it.
void show_text_menu(int row, int col, const std::string& title, const std::string& text);
// answer = 1 first, 2 second, 0 none; keys holds the two hot keys.
void ask_two_way(int row, int col, const std::string& title, const std::string& first, const std::string& second,
                 const std::string& keys, int& answer, const std::string& help_file, const std::string& topic);
// The items text of show_text_menu and of ask_two_way.
std::string text_menu_items(const std::string& text);
std::string two_way_items(const std::string& first, const std::string& second, const std::string& keys);
void show_help_topic(const std::string& help_file, const std::string& topic, int x);
