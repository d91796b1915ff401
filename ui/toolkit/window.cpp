// The window stack: each window keeps what it covers until it is closed.
#include "ui/toolkit/toolkit.h"

void open_window(int, int, int, int, int, int, int) {}
void close_window() {}
int window_depth() { return 0; }
void window_title(int, const std::string&, int) {}
void window_print(int, int, const std::string&) {}
void window_colour(int) {}
void add_close_box(int) {}
WindowRect top_window() { return {}; }
