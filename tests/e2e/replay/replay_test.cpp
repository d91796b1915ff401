// The renderer's output replayed into terminal emulators that others wrote
// (pyte, pyte with a REP that repeats only ASCII as tmux up to 3.4 does, and
// xterm.js headless), read back cell by cell after every frame of a scripted
// session: characters, colours, bold and the cursor must be what the virtual
// screen holds. Each terminal gets the capabilities its terminfo entry and its
// identification give; pyte has no REP, so its stream is rendered without it,
// and the ASCII-only one gets at most ASCII repeats.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/render.h"
#include "platform/text/cp437.h"

namespace {

const std::string kReplayDir = std::string(GEDAN_SOURCE_DIR) + "/tests/e2e/replay";

// --- the session -------------------------------------------------------------

struct Rng {
    // The seed is fixed, so each session in a run draws the same random cells, and a failure can
    // be repeated.
    uint32_t s = 12345;
    // One step of a linear congruential generator; the unsigned product wraps by design. The low
    // bits of such a generator repeat after short periods, so the lowest eight are shifted out
    // before the remainder. n must be above zero; the result is 0 to n - 1.
    int below(int n) {
        s = s * 1103515245u + 12345u;
        return int((s >> 8) % uint32_t(n));
    }
};

// Row and column count from 1. The text is CP437, one byte to a cell, and is cut at the right
// edge; the row is not checked, so it must exist.
void put(VirtualScreen& vs, int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + int(i) <= kScreenCols; ++i)
        vs.cells[row - 1][col - 1 + int(i)] = Cell{uint8_t(text[i]), attr};
}

void fill(VirtualScreen& vs, int row, int col, int height, int width, uint8_t ch, uint8_t attr) {
    for (int r = row; r < row + height; ++r) put(vs, r, col, std::string(size_t(width), char(ch)), attr);
}

// Covers as many rows as vs.rows says, so that must be set first.
void desktop(VirtualScreen& vs) {
    fill(vs, 1, 1, vs.rows, 80, 0xB1, 0x7B);
    fill(vs, 3, 1, 1, 80, ' ', 0x17);
    put(vs, 3, 30, "Gedankenbox f\x81r Anna", 0x17);
    fill(vs, 23, 1, 1, 80, ' ', 0x1F);
    put(vs, 25, 33, "\x10 F1 = Hilfe \x11", 0x7B);
}

const int kBarCols[] = {5, 19, 26, 39, 56, 72};
const char* const kBarItems[] = {" Gedankenbox ",    " Memo ",          " Notizbuch ",
                                 " Datensicherung ", " Einstellungen ", " Quit "};

// Draws all six items again, which also takes the highlight off the item that had it.
void bar(VirtualScreen& vs, int current) {
    for (int i = 0; i < 6; ++i) put(vs, 23, kBarCols[i], kBarItems[i], i == current ? 0x0E : 0x1F);
}

// Height and width must be at least 2 for the frame. The shadow takes one more row below: at row 6
// with height 12 the window ends in row 17 and the shadow lies in row 18.
void window(VirtualScreen& vs, int row, int col, int height, int width, uint8_t attr) {
    fill(vs, row, col, height, width, ' ', attr);
    put(vs, row, col, "\xC9" + std::string(size_t(width - 2), '\xCD') + "\xBB", attr);
    for (int r = row + 1; r < row + height - 1; ++r) {
        put(vs, r, col, "\xBA", attr);
        put(vs, r, col + width - 1, "\xBA", attr);
    }
    put(vs, row + height - 1, col, "\xC8" + std::string(size_t(width - 2), '\xCD') + "\xBC", attr);
    fill(vs, row + height, col + 2, 1, width, 0xB1, 0x08);
}

// The frames of a session: a desktop, the bar moving, a window typed into, a
// burst of random cells in every attribute and glyph, the screen scrolling,
// 50 rows and back to 25 where the terminal has them, a repaint from nothing.
struct Step {
    // A full copy, so drawing the next frame leaves the ones already stored as they were.
    VirtualScreen screen;
    bool invalidate = false;
};

std::vector<Step> session(int terminal_rows) {
    std::vector<Step> steps;
    VirtualScreen vs;
    vs.rows = 25;
    // Stores the screen as it stands at the call; changes made without a call reach the terminal
    // only with the next one.
    auto add = [&](bool invalidate = false) { steps.push_back(Step{vs, invalidate}); };
    desktop(vs);
    bar(vs, 0);
    add();
    // The remainder takes the highlight over 1 to 5, then round to 0, 1 and 2, so the jump from
    // the last item back to the first is covered.
    for (int i = 1; i <= 8; ++i) {
        bar(vs, i % 6);
        add();
    }
    window(vs, 6, 10, 12, 60, 0x1E);
    put(vs, 6, 30, " Memo \xE4ndern ", 0x1F);
    vs.cursor_visible = true;
    vs.cursor_row = 8;
    vs.cursor_col = 12;
    add();
    // The literal is split after \xE1 because the e that follows would otherwise be read as
    // another hex digit of the escape.
    const std::string typed =
        "Stra\xE1"
        "e 12, \x84\x94\x81 \x10\x11\x18\x19 \xF0 \xFA Ende";
    for (char ch : typed) {
        put(vs, vs.cursor_row, vs.cursor_col, std::string(1, ch), 0x1E);
        ++vs.cursor_col;
        add();
    }
    // Rubs out as a backspace does: the cursor steps back first, then a blank goes where it
    // stands. Four rounds remove "Ende".
    for (int i = 0; i < 4; ++i) {
        --vs.cursor_col;
        put(vs, vs.cursor_row, vs.cursor_col, " ", 0x1E);
        add();
    }
    vs.cursor_visible = false;
    Rng rng;
    for (int f = 0; f < 12; ++f) {
        for (int k = 0; k < 40; ++k)
            put(vs, 1 + rng.below(25), 1 + rng.below(80), std::string(1, char(rng.below(256))),
                uint8_t(rng.below(256)));
        // Runs of up to 20 equal cells, which a repeat sequence can stand for; single random cells
        // would seldom give one. The last possible column is 60 + 20 - 1 = 79.
        for (int k = 0; k < 3; ++k) {
            int row = 1 + rng.below(25), col = 1 + rng.below(60);
            fill(vs, row, col, 1, 1 + rng.below(20), uint8_t(rng.below(256)), uint8_t(rng.below(256)));
        }
        add();
    }
    for (int f = 0; f < 5; ++f) {
        // Goes from the top down, so each row is copied before it is overwritten; the other way
        // round would spread the last row over the whole screen.
        for (int r = 1; r < 25; ++r)
            for (int c = 0; c < 80; ++c) vs.cells[r - 1][c] = vs.cells[r][c];
        fill(vs, 25, 1, 1, 80, uint8_t('a' + f), uint8_t(0x10 * f + 0x0F - f));
        add();
    }
    // Needs a terminal with room for 50 rows. The switch happens twice, and the second time the
    // lower rows come back with unchanged cells after the terminal had to show them blank.
    if (terminal_rows >= 50) {
        vs.rows = 50;
        desktop(vs);
        window(vs, 30, 5, 15, 70, 0x4F);
        add();
        vs.rows = 25;
        add();
        vs.rows = 50;
        add();
        vs.rows = 25;
        add();
    }
    desktop(vs);
    bar(vs, 3);
    add(true);
    // Every attribute once, on a clean screen.
    for (int a = 0; a < 256; ++a) put(vs, 1 + a / 16, 1 + (a % 16) * 5, "Ab\xDB\xB0", uint8_t(a));
    // Attribute 0x1E, for one, stands at row 2, column 71. The last block of four cells ends in
    // column 79, so none is cut.
    add();
    return steps;
}

// --- what a terminal must read back ------------------------------------------

// The colours every mode must show, written out independently of the renderer.
const uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Indexed by DOS colour. Colour 1, 0000AA, becomes 19, which is 16 + 3, blue at level af; colour
// 8, 555555, becomes grey 240, which is 585858.
const int kNearest256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// DOS has blue in bit 0 and red in bit 2, ANSI the reverse: 1 and 4 change places, as do 3 and 6.
const int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string hex(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb);
    return buf;
}

// Takes 16 to 255: a 6 x 6 x 6 cube, then greys from 232. For 130, i is 114: red 114 / 36 = 3,
// green 19 % 6 = 1, blue 0, so af5f00.
uint32_t cube_rgb(int index) {
    if (index >= 232) {
        uint32_t g = uint32_t(8 + 10 * (index - 232));
        return g << 16 | g << 8 | g;
    }
    const uint32_t level[6] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
    int i = index - 16;
    return level[i / 36] << 16 | level[i / 6 % 6] << 8 | level[i % 6];
}

enum class Emulator { pyte, pyte_ascii_rep, xterm_js };

std::string expected_colour(int dos, ColourMode mode, Emulator emu) {
    switch (mode) {
    case ColourMode::truecolor: return hex(kVga[dos]);
    case ColourMode::indexed256:
        // pyte keeps the 256 colours as their RGB values.
        return emu != Emulator::xterm_js ? hex(cube_rgb(kNearest256[dos])) : "p" + std::to_string(kNearest256[dos]);
    // Eight colours only, so the intensity bit is dropped here. expected_cell asks for bold to
    // stand in for it in the foreground; a bright background reads back as its dark one.
    default: return "p" + std::to_string(kAnsiOfDos[dos & 7]);
    }
}

// Code point, foreground, background and bold, in the form the dumps are compared in. An A with
// attribute 0x1E is 0041/p227/p19/- for xterm.js with 256 colours and 0041/p3/p4/b with eight.
std::string expected_cell(const Cell& cell, ColourMode mode, Emulator emu) {
    char cp[8];
    // A cell holding 0 must show as a blank, whatever the glyph table has at that place.
    char32_t glyph = cell.ch == 0 ? U' ' : cp437::kTable[cell.ch];
    std::snprintf(cp, sizeof cp, "%04X", unsigned(glyph));
    int fg = cell.attr & 15, bg = cell.attr >> 4;
    bool bold = mode == ColourMode::ansi8 && (fg & 8);
    return std::string(cp) + "/" + expected_colour(fg, mode, emu) + "/" + expected_colour(bg, mode, emu) + "/" +
           (bold ? "b" : "-");
}

// What the terminal must hold outside the virtual screen, d standing where a colour would: right
// of column 80, and below row 25 after the return from 50 rows.
const std::string kBlank = "0020/d/d/-";

// The dump of one frame: a cursor line, then one line per terminal row.
std::vector<std::string> expected_dump(const VirtualScreen& vs, int number, int cols, int rows, ColourMode mode,
                                       Emulator emu) {
    std::vector<std::string> lines;
    std::string cursor = "frame " + std::to_string(number) + " cursor ";
    // With the cursor hidden the line ends after "cursor ", and replay then takes it as a prefix
    // of what the emulator wrote.
    if (vs.cursor_visible) cursor += std::to_string(vs.cursor_row) + " " + std::to_string(vs.cursor_col);
    lines.push_back(cursor);
    for (int r = 1; r <= rows; ++r) {
        std::string line;
        for (int c = 1; c <= cols; ++c) {
            if (c > 1) line += ' ';
            line += (r <= vs.rows && c <= kScreenCols) ? expected_cell(vs.cells[r - 1][c - 1], mode, emu) : kBlank;
        }
        lines.push_back(line);
    }
    return lines;
}

// --- running the emulators ---------------------------------------------------

struct Terminal {
    const char* name;  // TERM
    TermCaps caps;     // as its terminfo entry (and COLORTERM) give them
};

TermCaps caps_of(ColourMode mode, RepeatMode rep, int cols, int rows) {
    TermCaps c;
    c.colours = mode;
    c.rep = rep;
    c.hpa = true;
    c.cols = cols;
    c.rows = rows;
    return c;
}

// Gives the path of a temporary file that the caller must remove. One render state runs through
// all steps, so a wrong belief about the screen left by one frame can show in a later one.
std::string write_stream(const std::vector<Step>& steps, const TermCaps& caps) {
    char path[] = "/tmp/gedan-replay-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    std::ofstream out(path, std::ios::binary);
    RenderState state;
    for (const Step& s : steps) {
        if (s.invalidate) render_invalidate(state);
        std::string bytes = render_frame(state, s.screen, caps);
        // The length goes first because a frame may hold any byte, newlines too; it tells the
        // reader where to stop and dump the screen.
        out << bytes.size() << "\n" << bytes;
    }
    return path;
}

// Gives what the command printed, or "" when it could not be started. The exit status is not
// passed on, so callers send standard error along to have a script's complaint in the failure
// message.
std::string run(const std::string& command) {
    std::string result;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return result;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.append(buf, n);
    pclose(p);
    return result;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first cell that differs in a row, for a readable failure.
std::string first_difference(const std::string& got, const std::string& want) {
    std::istringstream g(got), w(want);
    std::string a, b;
    // Walks the wanted cells; surplus ones in the row read back are not named.
    for (int col = 1; w >> b; ++col) {
        if (!(g >> a)) a = "(missing)";
        if (a != b) return "column " + std::to_string(col) + ": got " + a + ", want " + b;
    }
    return "(same cells)";
}

void replay(Emulator emu, const Terminal& t) {
    std::vector<Step> steps = session(t.caps.rows);
    TermCaps caps = t.caps;
    if (emu == Emulator::pyte) caps.rep = RepeatMode::none;
    // Only lowers what the terminal has: one listed without repeats stays without them.
    if (emu == Emulator::pyte_ascii_rep && caps.rep == RepeatMode::any) caps.rep = RepeatMode::ascii;
    std::string stream = write_stream(steps, caps);
    std::string dims = std::to_string(caps.cols) + " " + std::to_string(caps.rows) + " " + stream;
    std::string pyte = "/usr/bin/python3 " + kReplayDir + "/pyte_replay.py " + dims;
    std::string out = emu == Emulator::pyte ? run(pyte + " 2>&1")
                      : emu == Emulator::pyte_ascii_rep
                          ? run(pyte + " ascii-rep 2>&1")
                          : run("node " + kReplayDir + "/xterm_replay.js " + dims + " 2>&1");
    unlink(stream.c_str());
    std::vector<std::string> got = lines_of(out);
    size_t at = 0;
    for (size_t f = 0; f < steps.size(); ++f) {
        std::vector<std::string> want = expected_dump(steps[f].screen, int(f), caps.cols, caps.rows, caps.colours, emu);
        ASSERT_LT(at, got.size()) << t.name << ": the emulator stopped before frame " << f << ":\n"
                                  << out.substr(0, 2000);
        // The hidden cursor's place is not the screen's business; pyte says
        // "hidden", xterm.js has no such notion, so only a shown one counts.
        if (steps[f].screen.cursor_visible) EXPECT_EQ(got[at], want[0]) << t.name;
        else EXPECT_EQ(got[at].rfind(want[0], 0), 0u) << t.name << ": " << got[at];
        for (size_t r = 1; r < want.size(); ++r) {
            ASSERT_LT(at + r, got.size()) << t.name;
            if (got[at + r] != want[r]) {
                // Stops at the first wrong row, since later frames build on this screen and would
                // mostly repeat the same failure. The caller still goes on to the next terminal.
                ADD_FAILURE() << t.name << ", frame " << f << ", row " << r << ": "
                              << first_difference(got[at + r], want[r]);
                return;
            }
        }
        // Moves on by a whole dump, the cursor line and every terminal row: 26 lines at 25 rows.
        at += want.size();
    }
}

// The names only label failures; what counts is the capabilities. 100x52 is larger than the
// virtual screen both ways, so its margins are checked as well, and only it and the 80x50 entry
// get the 50-row frames.
const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> list = {
        {"xterm-256color identified as xterm", caps_of(ColourMode::indexed256, RepeatMode::any, 80, 25)},
        {"xterm-256color COLORTERM=truecolor", caps_of(ColourMode::truecolor, RepeatMode::any, 80, 25)},
        {"xterm-256color 100x52", caps_of(ColourMode::indexed256, RepeatMode::any, 100, 52)},
        {"xterm-256color, no answer", caps_of(ColourMode::indexed256, RepeatMode::none, 80, 25)},
        {"tmux-256color, tmux 3.3a", caps_of(ColourMode::indexed256, RepeatMode::ascii, 80, 25)},
        {"screen-256color", caps_of(ColourMode::indexed256, RepeatMode::none, 80, 50)},
        {"linux", caps_of(ColourMode::ansi8, RepeatMode::none, 80, 25)},
        {"xterm", caps_of(ColourMode::ansi8, RepeatMode::any, 80, 25)},
    };
    return list;
}

bool have_xterm_js() { return access((kReplayDir + "/node_modules/@xterm/headless").c_str(), F_OK) == 0; }

TEST(Replay, PyteReadsBackEveryFrame) {
    for (const Terminal& t : terminals()) replay(Emulator::pyte, t);
}

TEST(Replay, PyteRepeatingOnlyAsciiReadsBackEveryFrame) {
    for (const Terminal& t : terminals()) replay(Emulator::pyte_ascii_rep, t);
}

TEST(Replay, XtermJsReadsBackEveryFrame) {
    // A missing package fails the test instead of skipping it, so a run cannot pass without this
    // emulator.
    ASSERT_TRUE(have_xterm_js()) << "run npm ci in " << kReplayDir;
    for (const Terminal& t : terminals()) replay(Emulator::xterm_js, t);
}

}  // namespace
