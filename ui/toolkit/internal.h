// State and helpers the toolkit's files share; not for callers outside it.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"

// A rectangle of the screen that turns a click into a key.
struct MouseZone {
    int row = 0, col = 0, height = 0, width = 0;  // cells covered
    Key key{};                                    // queued when clicked
};

// The key buffer, the mouse and the zones.
struct ToolkitInput {
    std::vector<Key> stuffed;          // keys put in by stuff_keys, read first
    std::vector<Key> buffer;           // keys (and zone clicks) taken from the terminal, oldest first
    Key last{};                        // the key read last
    bool left_held = false;            // left button down
    bool right_held = false;           // right button down
    int click_row = 0, click_col = 0;  // cell of the last press
    std::vector<MouseZone> zones;      // oldest first
    bool pointer_shown = false;        // mouse_show / mouse_hide
    int limit_row = 1, limit_col = 1, limit_height = 50, limit_width = 80;  // pointer range
    Key wheel_up{}, wheel_down{};    // what a notch of the wheel queues (WheelScope)
    int wheel_count = 0;             // ... and how often; 0: the wheel does nothing
    bool terminal_gone = false;      // the terminal has closed; no more waiting
    bool quit_at_notice = false;     // ... because the user ended the program at the size notice
    bool answer_esc = false;         // keys_answer_esc: reads answer Esc without waiting
    std::vector<std::string> texts;  // of the keys in buffer that stand for several characters, in order
    std::string last_text;           // of the key read last when it stands for several characters
};
extern ToolkitInput toolkit_input;

// A key in the buffer whose text waits in toolkit_input.texts (no key has this scan code).
inline constexpr uint8_t kTextScan = 0xFF;
// The text of the key read last when a typed character stands for several
// (€ → "EUR"), else empty.
const std::string& last_key_text();
// The error signal for a key that cannot go in (no room, no such character).
void signal_refused_key();

// Empties the key buffer, the zones and the mouse state.
void input_reset();
// True when the key matches one of the (ASCII, scan) pairs; a pair with a
// non-zero ASCII code and scan 0 matches that character from any key.
bool key_in_list(const std::string& pairs, Key k);
// Upper case for masked fields and hot keys (CP437 letters included).
char toolkit_upper(char c);

// Cell access with clipping; rows 1..kMaxScreenRows, columns 1..80.
bool cell_on_screen(int row, int col);
void put_cell(int row, int col, char ch, int attr);
// Darkens a cell as a shadow does, keeping its character.
void shadow_cell(int row, int col);
// The area a frame with its shadow covers.
struct Area {
    int row = 0, col = 0, height = 0, width = 0;
};
Area frame_area(int row, int col, int height, int width, int shadow);
void draw_shadow(int row, int col, int height, int width, int shadow);

// Resets the window and menu stacks (the screen stays as it is).
void windows_reset();
void menus_reset();
