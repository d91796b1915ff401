// Drawing into the virtual screen: text, areas, frames, bars, saved rectangles.
#include "ui/toolkit/toolkit.h"

int make_attr(int fg, int bg) { return bg * 16 + fg; }
void print_at(int, int, const std::string&, int) {}
void print_centered(int, int, int, const std::string&, int) {}
void fill_area(int, int, int, int, char, int) {}
void draw_frame(int, int, int, int, int, int, int, bool) {}
std::string frame_chars(int) { return std::string(8, ' '); }
void print_bar(int, const std::string&, int, int) {}
std::string save_screen(int, int, int, int) { return {}; }
void restore_screen(int, int, const std::string&) {}
int screen_rows() { return 25; }
void set_screen_lines(int) {}
void set_cursor(int, int, bool) {}
