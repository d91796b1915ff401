// The ncursesw terminal backend, split into output (terminal.cpp), colours
// (colours.cpp) and input with signals (input.cpp). This header is shared by
// those three files and by the terminal benchmark; nothing else includes it.
#pragma once

#include <termios.h>

#include "platform/keydecode.h"
#include "platform/screen.h"

// Opens the terminal on any pair of descriptors (a pty or a pipe in the
// benchmark). term may be null for $TERM. Returns false when the terminal
// cannot be set up; term_open reports that in German and exits.
bool term_open_on_fd(int in_fd, int out_fd, const char* term);

struct NcursesTerm {
    bool open = false;             // between term_open and term_close
    bool active = false;           // curses owns the screen (not suspended)
    int in_fd = 0;                 // where keys come from
    int out_fd = 1;                // where the screen goes
    bool in_is_tty = false;        // in_fd's modes were saved and changed
    struct termios saved_in{};     // modes of in_fd as found
    bool closed = false;           // hang-up, SIGTERM or end of input seen
    int escape_delay_ms = 25;      // wait after a lone ESC ($ESCDELAY)
    Cell shown[kMaxScreenRows][kScreenCols];  // what the terminal shows now
    bool shown_valid = false;      // false: the next refresh sends every cell
    int shown_cursor = -1;         // row*256+col of the cursor shown, 0 hidden, -1 unknown
    int shown_rows = 0;            // rows of vscreen drawn last time
    bool too_small = false;        // the size notice is up instead of vscreen
    KeyDecoder decoder;            // with this terminal's key strings
    char restore_seq[128] = {};    // leave-screen bytes for the crash path
};

extern NcursesTerm nterm;

// colours.cpp
void colours_setup();
// The curses attributes and colour pair that show a DOS attribute.
void colours_for(uint8_t dos_attr, unsigned& curses_attrs, int& pair);

// input.cpp
void input_setup();     // decoder with terminfo keys, signal handlers
void input_teardown();  // handlers back as found
void raw_modes_on();
void raw_modes_off();

// terminal.cpp
void term_enter();      // (re)take the screen after a suspension
void term_leave();      // give the screen back, keep the state
void term_redraw_all(); // after a resize or a continue
