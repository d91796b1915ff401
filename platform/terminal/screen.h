// The virtual text screen and the terminal backend behind it.
//
// The toolkit draws only into `vscreen`; a backend shows it. Two backends
// implement the term_* functions and are chosen at link time: platform/terminal/ncurses
// for the program, platform/terminal/headless for tests (see platform/terminal/headless.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/keys.h"

inline constexpr int kScreenCols = 80;
inline constexpr int kMaxScreenRows = 50;

struct Cell {
    uint8_t ch = ' ';     // CP437 byte
    uint8_t attr = 0x07;  // background*16 + foreground, bright backgrounds
    bool operator==(const Cell&) const = default;
};

struct VirtualScreen {
    int rows = 25;                            // 25 or 50
    Cell cells[kMaxScreenRows][kScreenCols];  // [row-1][col-1]
    int cursor_row = 1;                       // 1-based
    int cursor_col = 1;
    bool cursor_visible = false;
};

extern VirtualScreen vscreen;

// What a terminal shows for a cell byte: the CP437 glyph (the control range as
// the DOS glyphs, byte 0 as a blank), as a code point and as UTF-8.
char32_t cell_glyph(uint8_t ch);
std::string_view cell_glyph_utf8(uint8_t ch);

// True when the user asks for no colour (NO_COLOR set and not empty).
bool no_colour_requested();

// One thing that happened at the terminal.
struct InputEvent {
    // refused: a typed character that code page 437 has no text for; quit:
    // the user ended the program at the size notice before it showed anything.
    enum Kind { none, key_event, mouse_event, resize, closed, refused, quit } kind = none;
    Key key{};
    // A typed character that stands for several (€ → EUR): all of them in
    // CP437, which go in together or not at all; key is then the first.
    std::string text;
    // Mouse: 1-based cell, the buttons now held (bit 0 left, bit 1 right) and
    // what happened.
    int row = 0, col = 0;
    int buttons = 0;
    enum MouseAction { press, release, motion, wheel } action = press;
    int button = 0;  // 1 left, 2 middle, 3 right for press/release; 4 up, 5 down for a wheel notch
};

// Whether standard input and output are a terminal, as the screen program
// needs (the headless backend: always).
bool term_available();
// Before anything else of a program that will use the terminal: from here
// on a hang-up, SIGTERM or a Ctrl+C typed while the program starts is noted
// and ends it in order once the terminal is open, instead of killing it
// half-started.
void term_prepare();
// Enter the terminal: the alternate screen, raw keys, mouse reporting.
void term_open();
// Leave it and give the user's screen back. Safe to call twice.
void term_close();
bool term_is_open();
// Send what changed in vscreen since the last refresh.
void term_refresh();
// The same, unless input has come that the program has not read yet: keys
// typed ahead are taken in first, and the frame goes when the program waits.
void term_refresh_when_idle();
// Rows the terminal can show (for the 50-line mode).
int term_max_rows();
// Wait up to timeout_ms (-1 = forever) for an event. Returns false on time-out.
bool term_poll_event(InputEvent& ev, int timeout_ms);
// Pointer placement requested by the program; terminals cannot move the
// pointer, so backends may only remember it.
void term_mouse_moved(int row, int col);
// Give the terminal back for a while (before exec of another program).
void term_suspend();
// Lend the terminal to a program this one waits for (the user's editor):
// the user's screen and modes come back as Ctrl+Z gives them to the shell.
// term_take_back takes it again and redraws the whole screen; a stop that
// came meanwhile (the editor stopping its process group) is forgotten.
void term_lend();
void term_take_back();
