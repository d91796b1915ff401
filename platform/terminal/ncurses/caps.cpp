// What the terminal can do, from its terminfo entry and COLORTERM. The
// renderer sends ECMA-48 sequences itself, so a movement capability counts
// only when terminfo's own string for it is that sequence. Whether REP may be
// used is not terminfo's to say: it comes from the terminal's own answer
// (input.cpp).

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/ncurses/backend.h"

// terminfo after our own headers: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace {

const char* string_cap(const char* name) {
    const char* s = tigetstr(name);
    return (s && s != reinterpret_cast<const char*>(-1) && *s) ? s : nullptr;
}

// A capability string without its padding ("$<5>", "$<2*/>"): delays for
// hardware terminals that mean nothing to an emulator.
std::string without_padding(const char* s) {
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

// True when the terminal's string for cap, given the parameters, is expected.
bool cap_is(const char* name, const std::string& expected, int p1, int p2 = 0) {
    const char* s = string_cap(name);
    if (!s) return false;
    const char* out = tiparm(s, p1, p2);
    return out && expected == without_padding(out);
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

bool caps_from_terminfo(TermCaps& caps, std::string& missing) {
    if (!cap_is("cup", "\x1b[3;5H", 2, 4)) {
        missing = string_cap("cup") ? "cup (Cursor-Positionierung als ESC [ Zeile ; Spalte H)"
                                    : "cup (Cursor-Positionierung)";
        return false;
    }
    caps.colours = colour_mode();
    caps.rep = RepeatMode::none;
    caps.hpa = cap_is("hpa", "\x1b[5G", 4);
    return true;
}
