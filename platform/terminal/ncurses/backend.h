// The terminal backend: terminfo (through ncurses' terminfo layer) tells what
// the terminal can do, platform/render turns the virtual screen into bytes.
// Split into output (terminal.cpp), capabilities (caps.cpp) and input with
// signals (input.cpp). This header is shared by those three files and by the
// terminal benchmarks; nothing else includes it.
#pragma once

#include <termios.h>

#include <string>

#include "platform/terminal/keydecode.h"
#include "platform/terminal/render.h"
#include "platform/terminal/screen.h"

// Opens the terminal on any pair of descriptors (a pty or a pipe in the
// benchmark). term may be null for $TERM. Returns false when the terminal
// cannot be set up; term_open reports that in German and exits.
bool term_open_on_fd(int in_fd, int out_fd, const char* term);

struct NcursesTerm {
    bool open = false;            // between term_open and term_close
    bool active = false;          // curses owns the screen (not suspended)
    int in_fd = 0;                // where keys come from
    int out_fd = 1;               // where the screen goes
    bool in_is_tty = false;       // in_fd's modes were saved and changed
    bool asked_identity = false;  // XTVERSION and DA1 sent (once per term_open)
    struct termios saved_in {};   // modes of in_fd as found
    bool closed = false;          // hang-up, SIGTERM or end of input seen
    int escape_delay_ms = 25;     // wait after a lone ESC ($ESCDELAY)
    RenderState render;           // what the terminal shows
    TermCaps caps;                // what it can do, and its size
    bool too_small = false;       // the size notice is up instead of vscreen
    bool frame_shown = false;     // the program's screen has been shown since term_open
    int notice_size = 0;          // rows*1000+cols the notice was drawn for, 0 none
    int asked_rows = 0;           // size asked for at start (XTWINOPS), 0 none
    int asked_cols = 0;
    int found_rows = 0;  // the size found at start, given back at the end
    int found_cols = 0;
    bool grow_again = false;         // the size was given back for a started program
    KeyDecoder decoder;              // with this terminal's key strings
    bool under_screen = false;       // GNU screen: no mouse, the Alt modes through its pass-through
    bool alt_keys = false;           // the terminal said it is xterm: Alt keys as ESC and the key
    bool mouse_restored = false;     // restore_seq switches the mouse off
    bool alt_keys_restored = false;  // restore_seq gives the Alt modes back
    char restore_seq[160] = {};      // leave-screen bytes for the crash path
    std::string refused_for;         // why term_open_on_fd refused the terminal (German)
};

extern NcursesTerm nterm;

// caps.cpp: what the terminal set up by setupterm can do; false when it
// cannot address the cursor the way the renderer does, with the capability
// that is missing named in missing.
bool caps_from_terminfo(TermCaps& caps, std::string& missing);

// input.cpp
void input_setup();                  // decoder with terminfo keys, signal handlers
void input_teardown(bool for_exec);  // handlers back as found (see input.cpp)
void input_resume();                 // handlers again after input_teardown
void raw_modes_on();
void raw_modes_off();
void input_answers_asked();  // the identification requests have just been sent
bool input_unread();         // input has come that no event has taken yet
void input_forget_stops();   // a SIGTSTP or SIGCONT that came while the terminal was lent

// terminal.cpp
void term_enter();       // (re)take the screen after a suspension
void term_leave();       // give the screen back, keep the state
void term_redraw_all();  // after a resize or a continue
void term_read_size();   // the terminal's size into nterm.caps
// The terminal's XTVERSION answer (under GNU screen: the terminal outside
// it): what REP may repeat, and the Alt modes for xterm.
void term_named(const std::string& version);
