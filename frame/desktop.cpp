// The desktop: the shaded screen, the framed title line, the "P.A.X." logo
// in the middle, the empty frame that holds the main menu bar and the help
// hint on the last row. Every module draws its windows over it.
#include "frame/desktop.h"

#include "base/globals.h"
#include "frame/screen_setup.h"
#include "platform/text/cp437.h"
#include "settings/settings.h"
#include "ui/colours.h"
#include "ui/lines.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kLogoWidth = 61;
constexpr int kLogoRows = 9;
constexpr int kLogoTop = 8;
constexpr int kLogoLeft = 10;

// The letters P . A . X . in outline, seven rows each. '~' lets the shading
// show through, a blank is the letter's body, the rest are its outlines.
const char* const kLetters[7] = {
    "┌──────┐~~~~~~~~┌───────┐~~~~~~~~┌──┐~~~┌──┐~~~~~", "│ ┌──┐ │~~~~~~~~│ ┌───┐ │~~~~~~~~└┐ └┐~┌┘ ┌┘~~~~~",
    "│ └──┘ │~~~~~~~~│ └───┘ │~~~~~~~~~└┐ └─┘ ┌┘~~~~~~", "│ ┌────┘~~~~~~~~│ ┌───┐ │~~~~~~~~~~│     │~~~~~~~",
    "│ │~~~~~~~~~~~~~│ │~~~│ │~~~~~~~~~┌┘ ┌─┐ └┐~~~~~~", "│ │~~~~~~┌──┐~~~│ │~~~│ │~┌──┐~~~┌┘ ┌┘~└┐ └┐~┌──┐",
    "└─┘~~~~~~└──┘~~~└─┘~~~└─┘~└──┘~~~└──┘~~~└──┘~└──┘",
};
constexpr int kLettersLeft = 6;  // columns of shading before the letters

// The shade of a logo column: the bands move two columns right per row.
char shade_at(int row, int col) {
    int dark = 7 + 2 * row;
    if (col < dark) return '\xDB';       // █
    if (col < dark + 15) return '\xB2';  // ▓
    if (col < dark + 30) return '\xB1';  // ▒
    return '\xB0';                       // ░
}

std::string shaded_row(int row) {
    std::string s;
    for (int c = 0; c < kLogoWidth; ++c) s += shade_at(row, c);
    return s;
}

// Letter row r (1-7) laid over the shading of logo row r.
std::string letter_row(int r) {
    std::string row = shaded_row(r);
    std::string letters = cp437::from_utf8(kLetters[r - 1]);
    for (size_t i = 0; i < letters.size(); ++i)
        if (letters[i] != '~') row[kLettersLeft + i] = letters[i];
    return row;
}

std::array<std::string, kLogoRows> build_logo() {
    std::array<std::string, kLogoRows> rows;
    for (int r = 0; r < kLogoRows; ++r)
        rows[size_t(r)] = (r == 0 || r == kLogoRows - 1) ? shaded_row(r) : letter_row(r);
    return rows;
}

}  // namespace

const std::array<std::string, 9>& logo_rows() {
    static const std::array<std::string, 9> rows = build_logo();
    return rows;
}

int logo_attr() { return program.mono_display ? 0x70 : 0x3B; }

std::string title_line_text() { return spread_to_width("DENKWERKZEUG  " + settings.owner_name, 72); }

void draw_logo() {
    int attr = logo_attr();
    fill_area(5, 3, 17, 76, ' ', attr);
    draw_frame(kLogoTop, kLogoLeft, kLogoRows, kLogoWidth, attr, 0, 2, false);
    const auto& rows = logo_rows();
    for (int r = 0; r < kLogoRows; ++r) print_at(kLogoTop + r, kLogoLeft, rows[size_t(r)], attr);
}

void draw_desktop() {
    set_desktop_attrs();
    fill_area(1, 1, 50, 80, '\xB1', desktop.desktop_attr);
    colours_blue(2, 2);
    draw_frame(2, 3, 3, 76, colours.frame_attr, 1, 0, true);
    print_centered(3, 1, 80, title_line_text(), desktop.title_attr);
    draw_logo();
    draw_frame(22, 3, 3, 76, colours.frame_attr, 1, 0, true);
    print_centered(25, 1, 80, "► F1 = Hilfe ◄"_cp, desktop.desktop_attr);
    setup_help_viewer();
}
