// What the terminal can do, from its terminfo entry and COLORTERM. The
// renderer sends ECMA-48 sequences itself, so a movement capability counts
// only when terminfo's own string for it is that sequence.

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ncurses/backend.h"

// terminfo after our own headers: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace {

const char* string_cap(const char* name) {
    const char* s = tigetstr(name);
    return (s && s != reinterpret_cast<const char*>(-1) && *s) ? s : nullptr;
}

// True when the terminal's string for cap, given the parameters, is expected.
bool cap_is(const char* name, const std::string& expected, int p1, int p2 = 0) {
    const char* s = string_cap(name);
    if (!s) return false;
    const char* out = tiparm(s, p1, p2);
    return out && expected == out;
}

bool says_truecolor() {
    const char* ct = std::getenv("COLORTERM");
    if (ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0)) return true;
    // ncurses names the extension RGB; tmux and others use Tc.
    if (tigetflag("RGB") > 0 || tigetflag("Tc") > 0) return true;
    return tigetnum("RGB") > 0 || string_cap("RGB") != nullptr;
}

ColourMode colour_mode() {
    int colours = tigetnum("colors");
    if (colours < 8) return ColourMode::mono;
    if (says_truecolor()) return ColourMode::truecolor;
    if (colours >= 256) return ColourMode::indexed256;
    if (colours >= 16) return ColourMode::ansi16;
    return ColourMode::ansi8;
}

}  // namespace

bool caps_from_terminfo(TermCaps& caps) {
    if (!cap_is("cup", "\x1b[3;5H", 2, 4)) return false;
    caps.colours = colour_mode();
    caps.rep = cap_is("rep", "x\x1b[4b", 'x', 5);
    // Inside tmux or screen the entry may be the outer terminal's, and the
    // multiplexer repeats only ASCII characters.
    caps.rep_utf8 = !std::getenv("TMUX") && !std::getenv("STY");
    caps.hpa = cap_is("hpa", "\x1b[5G", 4);
    return true;
}
