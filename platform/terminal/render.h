// The terminal renderer: what the terminal shows now, the virtual screen it is
// to show and what the terminal can do go in, the bytes that take it there
// come out. Pure: no terminal, no terminfo, no I/O; the backend fills
// TermCaps from terminfo and writes the bytes in one write().
//
// The renderer remembers the terminal's pen (colours, bold, reverse) and its
// cursor between frames, so a frame carries only the changed cells, one SGR
// per change of pen with foreground and background together, the cheapest
// cursor movement, and runs of one character as REP where the terminal has it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/screen.h"

// How the terminal shows colours. The user's palette is never redefined:
// truecolor sends the VGA colours themselves, indexed256 the nearest of the
// fixed colours 16-255, ansi16 and ansi8 the terminal's own ANSI colours
// (ansi8 shows bright foregrounds as bold and drops bright backgrounds), mono
// only bold and reverse.
enum class ColourMode { mono, ansi8, ansi16, indexed256, truecolor };

// Which characters CSI n b (REP) repeats. Many terminals that say
// xterm-256color repeat nothing, some repeat only ASCII, so REP is used only
// once the terminal has been identified (term_rep_for_version).
enum class RepeatMode { none, ascii, any };

struct TermCaps {
    ColourMode colours = ColourMode::ansi16;
    RepeatMode rep = RepeatMode::none;  // what REP may repeat
    bool hpa = false;                   // CSI n G moves within the row
    int rows = 25;                      // the terminal's size
    int cols = 80;
};

// One colour as SGR sends it.
struct PenColour {
    enum Kind : uint8_t { terminal_default, indexed, rgb } kind = terminal_default;
    uint32_t value = 0;  // palette index 0-255, or 0xRRGGBB
    bool operator==(const PenColour&) const = default;
};

// The terminal's graphic rendition.
struct Pen {
    PenColour fg, bg;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

struct RenderState {
    bool valid = false;  // false: the screen is unknown; the next frame clears it and sends every cell
    int rows = 0;        // the terminal's rows in the last frame
    Cell shown[kMaxScreenRows][kScreenCols];  // what the terminal shows
    int cursor_row = 0;                       // the terminal's cursor, 1-based; 0 when unknown
    int cursor_col = 0;
    int cursor_visible = -1;  // 1 shown, 0 hidden, -1 unknown
    bool pen_known = false;   // false: the next SGR starts with a reset
    Pen pen;                  // the terminal's pen when known
    int top = 1;              // the screen's row on the terminal's first row in the last frame
};

// The bytes that turn what state says the terminal shows into screen, and
// state updated to match.
std::string render_frame(RenderState& state, const VirtualScreen& screen, const TermCaps& caps);

// Which of the screen's rows the terminal's first row shows. A terminal of
// one row fewer than the screen (80 x 24 for the 25-row screen) gives up its
// first or its last row, whichever carries less: the one with fewer cells
// unlike that row's most common cell (a row of one fill carries nothing, a
// help line or the edge of a box a lot). A row with the visible cursor is
// kept; on a tie the row given up before stays given up (the last row at
// first). 1 for any other terminal.
int render_top_row(const RenderState& state, const VirtualScreen& screen, const TermCaps& caps);

// Forget what the terminal shows (after a resize, a continue or other output):
// the next frame repaints everything.
void render_invalidate(RenderState& state);

// The pen that shows a DOS attribute (background*16 + foreground) in a mode.
Pen render_pen(uint8_t dos_attr, ColourMode mode);

// What REP may repeat on the terminal that gave this XTVERSION answer (the
// text between "ESC P > |" and the string terminator, e.g. "XTerm(390)" or
// "tmux 3.3a"); none for a terminal not known to repeat.
RepeatMode term_rep_for_version(std::string_view version);

// The VGA colour of a DOS colour 0-15 as 0xRRGGBB (brown is 0xAA5500).
uint32_t vga_rgb(int dos_colour);
// The colour among the fixed colours 16-255 of a 256-colour terminal nearest
// to an RGB colour.
int nearest_256(uint32_t rgb);
// The RGB value of palette colour 16-255 in the xterm layout.
uint32_t xterm_256_rgb(int index);
