// The headless terminal backend for tests: the same virtual screen, keys and
// clicks from a script, and text and attribute dumps of rows.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"

// Thrown when the program waits for input and the script is empty, so a test
// fails clearly instead of hanging.
struct HeadlessScriptExhausted : std::runtime_error {
    HeadlessScriptExhausted() : std::runtime_error("headless: the key script is empty but input is awaited") {}
};

// Back to a fresh 80x25 blank screen, empty script, 25 available rows.
void headless_reset(int max_rows = 25);
// Scripted keys arrive when the program waits for input; a look without
// waiting (key_waiting, flush_keyboard) does not see them.
void headless_push_key(Key k);
// A key typed ahead: already there when the program looks without waiting.
void headless_push_typeahead(Key k);
void headless_push_keys(const std::vector<Key>& ks);
// Printable text typed as keys (CP437 bytes, scan codes filled in).
void headless_type(const std::string& cp437_text);
// A left click (press and release) at a 1-based cell.
void headless_push_click(int row, int col, int button = 1);
void headless_push_event(const InputEvent& ev);
size_t headless_pending();
// Row text as CP437 bytes (80 characters), as UTF-8, and attributes.
std::string headless_row(int row);
std::string headless_row_utf8(int row);
std::vector<uint8_t> headless_row_attrs(int row);
// The whole screen as UTF-8, one line per row.
std::string headless_dump();
// How many times term_refresh was called.
int headless_refresh_count();
// Where the program last asked the pointer to be (term_mouse_moved).
void headless_pointer(int& row, int& col);
