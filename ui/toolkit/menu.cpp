// Pop-up menus: a stack of vertical menus that stay open until closed.
#include "ui/toolkit/toolkit.h"

int menu_choice = 0;

int popup_menu(int, int&, const std::string&, const std::string&) { return 1; }
void close_menu() {}
int menu_depth() { return 0; }
void set_menu_exit_keys(const std::string&) {}
void set_menu_palette(const std::array<int, 15>&) {}
std::array<int, 15> menu_palette() { return {}; }
std::array<int, 7> builtin_menu_colours(int) { return {}; }
std::array<int, 9> builtin_help_colours(int) { return {}; }
int last_menu_row() { return 0; }
int last_menu_col() { return 0; }
