// DOS attributes on the terminal's colours. The DOS colour order differs from
// ANSI's in bits 0 and 2 (DOS 1 blue is ANSI 4). Terminals that can redefine
// colours get the VGA palette on indices 16-31 (the user's 0-15 stay), other
// 256-colour terminals the nearest fixed xterm colours, 16-colour terminals
// the ANSI colours and 8-colour terminals bold for bright foregrounds.
#include <curses.h>

#include <cstring>

#include "platform/ncurses/backend.h"

namespace {

enum class Palette { mono, ansi8, ansi16, xterm256, vga };

struct ColourState {
    Palette palette = Palette::mono;
    short pair_of[256] = {};  // colour key (bg*16+fg after reduction) -> pair, 0 = not yet
    int next_pair = 1;        // next free pair number
};

ColourState colours;

constexpr int kVga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The xterm-256 colours nearest to the VGA ones, in DOS order.
constexpr short kNearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

int ansi_of(int dos) { return (dos & 8) | ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

short terminal_colour(int dos) {
    switch (colours.palette) {
    case Palette::vga: return short(16 + dos);
    case Palette::xterm256: return kNearest256[dos];
    case Palette::ansi16: return short(ansi_of(dos));
    default: return short(ansi_of(dos & 7));
    }
}

short pair_for(int fg, int bg) {
    int key = bg * 16 + fg;
    if (colours.pair_of[key]) return colours.pair_of[key];
    if (colours.next_pair >= COLOR_PAIRS) return 0;  // out of pairs: the default colours
    short p = short(colours.next_pair++);
    init_pair(p, terminal_colour(fg), terminal_colour(bg));
    colours.pair_of[key] = p;
    return p;
}

}  // namespace

void colours_setup() {
    colours = ColourState{};
    if (!has_colors() || start_color() == ERR) return;
    // Every cell has its own pair, so pair 0 only shows between updates; as
    // the terminal's own colours it costs the fewest bytes to go back to.
    use_default_colors();
    if (COLORS >= 256 && can_change_color()) {
        colours.palette = Palette::vga;
        for (int i = 0; i < 16; ++i)
            init_color(short(16 + i), short(kVga[i][0] * 1000 / 255), short(kVga[i][1] * 1000 / 255),
                       short(kVga[i][2] * 1000 / 255));
    } else if (COLORS >= 256) {
        colours.palette = Palette::xterm256;
    } else if (COLORS >= 16) {
        colours.palette = Palette::ansi16;
    } else {
        colours.palette = Palette::ansi8;
    }
}

void colours_for(uint8_t dos_attr, unsigned& curses_attrs, int& pair) {
    int fg = dos_attr & 15;
    int bg = dos_attr >> 4;
    curses_attrs = A_NORMAL;
    switch (colours.palette) {
    case Palette::mono:
        if (bg & 7) curses_attrs |= A_REVERSE;
        if (fg & 8) curses_attrs |= A_BOLD;
        pair = 0;
        return;
    case Palette::ansi8:
        if (fg & 8) curses_attrs |= A_BOLD;
        pair = pair_for(fg & 7, bg & 7);
        return;
    default:
        pair = pair_for(fg, bg);
        return;
    }
}
