// The key queue, reading events from the terminal, mouse state and zones.
#include "ui/toolkit/toolkit.h"

void toolkit_open() {}
void toolkit_close() {}
void set_terminal_closed_handler(void (*)()) {}
void screen_flush() {}
Key read_key() { return keys::esc; }
bool key_waiting() { return false; }
int last_key_code() { return 0; }
Key last_key() { return keys::none; }
void stuff_keys(const std::string&) {}
void flush_keyboard() {}
bool wait_key_or_timeout(double) { return false; }
void pause_seconds(double) {}
void mouse_show() {}
void mouse_hide() {}
void mouse_full_range() {}
void mouse_limit(int, int, int, int) {}
int mouse_left_pressed() { return 0; }
int mouse_right_pressed() { return 0; }
void wait_mouse_release() {}
void add_mouse_zone(int, int, int, int, int, int) {}
int zone_count() { return 0; }
void drop_mouse_zones(int) {}
int poll_mouse_zones(int) { return -1; }
int mouse_click_row() { return 0; }
int mouse_click_col() { return 0; }
std::string weekday_name() { return "Montag"; }
