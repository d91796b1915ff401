// The renderer: colours in every mode, and the bytes of small frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/render.h"

namespace {

// Control bytes become visible, while UTF-8 passes through as it is, so a failed frame shows its
// glyphs.
std::string shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1b) s += "ESC";
        else if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c == '\b') s += "\\b";
        else s += char(c);
    }
    return s;
}

TEST(RenderColours, VgaColoursAndTheirNearestFixedColours) {
    // Colour 6 is the odd one: VGA halves its green to make brown, 0xAA5500, where the pattern of
    // the others would give 0xAAAA00.
    const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    // None is below 16, because users can redefine the first sixteen. The cube is 16 + 36r + 6g +
    // b with levels 0, 95, 135, 175, 215, 255: brown is nearest to levels 3, 1, 0, so 16 + 108 + 6
    // = 130. Light grey 0xAA is 170, nearer to 168 on the grey ramp than to 175 in the cube, hence
    // 248.
    const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(vga_rgb(i), vga[i]) << "DOS colour " << i;
        EXPECT_EQ(nearest_256(vga[i]), nearest[i]) << "DOS colour " << i;
        // The background is the high half of the attribute and the foreground the low half: i = 1
        // gives 0x1E. The loop takes every colour through both places, and a background from 8 up
        // counts as bright, not as blinking.
        Pen p = render_pen(uint8_t(i * 16 + (15 - i)), ColourMode::indexed256);
        EXPECT_EQ(p.bg, (PenColour{PenColour::indexed, uint32_t(nearest[i])})) << "DOS colour " << i;
        EXPECT_EQ(p.fg, (PenColour{PenColour::indexed, uint32_t(nearest[15 - i])})) << "DOS colour " << i;
    }
    // The way back from index to colour, at both kinds of entry: 130 - 16 is 3 * 36 + 1 * 6,
    // levels 175, 95, 0; 248 is the grey 8 + 10 * 16 = 168.
    EXPECT_EQ(xterm_256_rgb(16), 0x000000u);
    EXPECT_EQ(xterm_256_rgb(130), 0xAF5F00u);
    EXPECT_EQ(xterm_256_rgb(248), 0xA8A8A8u);
}

struct PenCase {
    uint8_t attr;
    ColourMode mode;
    // Foreground, background, then two flags, the first of them bold. A default Pen leaves the
    // terminal's own colours, and mono uses nothing but the flags.
    Pen pen;
};

PenColour ix(int i) { return PenColour{PenColour::indexed, uint32_t(i)}; }
PenColour rgb(uint32_t v) { return PenColour{PenColour::rgb, v}; }

TEST(RenderColours, PenOfAnAttributeInEveryMode) {
    // DOS and ANSI swap the bits for red and blue and keep the one for bright: 14 is 8 + 6, 6
    // becomes 3, so yellow is 11; 12 is 8 + 4, 4 becomes 1, so light red is 9.
    const std::vector<PenCase> table = {
        {0x1E, ColourMode::truecolor, Pen{rgb(0xFFFF55), rgb(0x0000AA), false, false}},
        {0x60, ColourMode::truecolor, Pen{rgb(0x000000), rgb(0xAA5500), false, false}},
        {0x1E, ColourMode::indexed256, Pen{ix(227), ix(19), false, false}},
        // DOS blue is ANSI 4, DOS brown (6) is ANSI 3, bright yellow ANSI 11.
        {0x1E, ColourMode::ansi16, Pen{ix(11), ix(4), false, false}},
        {0xC6, ColourMode::ansi16, Pen{ix(3), ix(9), false, false}},
        // Eight colours: a bright foreground is bold, a bright background dropped.
        {0x1E, ColourMode::ansi8, Pen{ix(3), ix(4), true, false}},
        {0xC6, ColourMode::ansi8, Pen{ix(3), ix(1), false, false}},
        {0x07, ColourMode::mono, Pen{}},
        {0x70, ColourMode::mono, Pen{{}, {}, false, true}},
        {0x0F, ColourMode::mono, Pen{{}, {}, true, false}},
    };
    for (const PenCase& c : table) {
        Pen p = render_pen(c.attr, c.mode);
        EXPECT_EQ(p, c.pen) << "attribute " << int(c.attr) << " mode " << int(c.mode);
    }
}

// A terminal that has seen one frame of a uniform screen.
struct Session {
    // What the renderer believes the terminal shows. It has to live as long as the session,
    // because each frame is worked out against it.
    RenderState state;
    VirtualScreen screen;
    TermCaps caps;

    // The first frame is rendered and its bytes thrown away. After it the terminal is taken to
    // show blanks in 0x1F, with that pen still set, so later frames hold only differences and text
    // in 0x1F needs no colour change.
    explicit Session(ColourMode mode = ColourMode::indexed256, RepeatMode rep = RepeatMode::any) {
        caps.colours = mode;
        caps.rep = rep;
        caps.hpa = true;
        for (auto& row : screen.cells)
            for (Cell& c : row) c = Cell{' ', 0x1F};
        render_frame(state, screen, caps);
    }
    // Row and column count from 1, and each byte of the text is one CP437 cell. Nothing is
    // clipped: the text must fit in the row.
    void put(int row, int col, const std::string& text, uint8_t attr) {
        for (size_t i = 0; i < text.size(); ++i) screen.cells[row - 1][col - 1 + int(i)] = Cell{uint8_t(text[i]), attr};
    }
    // Also moves the state on, so a second call without a change in between gives an empty string.
    std::string frame() { return render_frame(state, screen, caps); }
};

struct FrameCase {
    const char* what;
    std::function<void(Session&)> before;  // a frame already sent, its bytes not checked
    std::function<void(Session&)> change;
    std::string bytes;
};

// Every case gets its own session, so the cursor and pen left by one case cannot shorten the bytes
// of the next.
void check_frames(const std::vector<FrameCase>& table, ColourMode mode = ColourMode::indexed256,
                  RepeatMode rep = RepeatMode::any) {
    for (const FrameCase& c : table) {
        Session s(mode, rep);
        // Cases without a first step pass nullptr, and calling an empty std::function would throw.
        if (c.before) {
            c.before(s);
            s.frame();
        }
        c.change(s);
        // Exact bytes are compared, so a change to how moves are priced or ordered shows here even
        // if the picture stays the same.
        EXPECT_EQ(shown(s.frame()), shown(c.bytes)) << c.what;
    }
}

void cursor_at(Session& s, int row, int col) {
    s.screen.cursor_visible = true;
    s.screen.cursor_row = row;
    s.screen.cursor_col = col;
}

TEST(RenderFrame, SendsOnlyWhatChangedWithTheCheapestMoves) {
    check_frames({
        {"nothing changed", nullptr, [](Session&) {}, ""},
        {"a glyph changed, its attribute too, in one SGR", nullptr, [](Session& s) { s.put(3, 5, "x", 0x0E); },
         "\x1b[3;5H\x1b[38;5;227;48;5;16mx"},
        {"only the foreground changed", nullptr, [](Session& s) { s.put(3, 5, "x", 0x1E); },
         "\x1b[3;5H\x1b[38;5;227mx"},
        {"a character typed at the cursor moves nothing", [](Session& s) { cursor_at(s, 4, 10); },
         [](Session& s) {
             // Writing the a already takes the terminal's cursor from column 10 to 11, where the
             // screen wants it, so no move follows.
             s.put(4, 10, "a", 0x1F);
             cursor_at(s, 4, 11);
         },
         "a"},
        {"a short gap is written over rather than jumped", [](Session& s) { s.put(2, 1, "ab", 0x1F); },
         [](Session& s) {
             // The earlier frame left the cursor on row 2, so a carriage return is enough. The gap
             // is columns 2 and 3: writing their two cells again costs two bytes, a jump with ESC
             // [ 2 C four.
             s.put(2, 1, "x", 0x1F);
             s.put(2, 4, "y", 0x1F);
         },
         "\rx"
         "b "
         "y"},
        {"a long gap is jumped within the row", nullptr,
         [](Session& s) {
             // After the x the cursor is in column 2, and column 40 is 38 further on. The jump
             // costs five bytes against 38 blanks. In the first move column 1 is left out, as it
             // is the default.
             s.put(2, 1, "x", 0x1F);
             s.put(2, 40, "y", 0x1F);
         },
         "\x1b[2Hx\x1b[38Cy"},
        {"the next row's start is CR LF", nullptr,
         [](Session& s) {
             // Two bytes, where addressing row 3 would take four.
             s.put(2, 79, "xy", 0x1F);
             s.put(3, 1, "z", 0x1F);
         },
         "\x1b[2;79Hxy\r\nz"},
        {"after the last column only a carriage return brings the cursor back", nullptr,
         [](Session& s) {
             // A terminal that has written column 80 holds the wrap back, and a relative move from
             // there is not dependable. The carriage return gives a known column, 1, and two to
             // the right is 3.
             s.put(2, 80, "x", 0x1F);
             cursor_at(s, 2, 3);
         },
         "\x1b[2;80Hx\r\x1b[2C\x1b[?25h"},
        {"a cursor leaving the screen is hidden", [](Session& s) { cursor_at(s, 4, 10); },
         [](Session& s) { s.screen.cursor_visible = false; }, "\x1b[?25l"},
        {"back a few columns by backspace", [](Session& s) { cursor_at(s, 4, 10); },
         [](Session& s) { cursor_at(s, 4, 8); }, "\b\b"},
        {"straight up", [](Session& s) { cursor_at(s, 10, 10); }, [](Session& s) { cursor_at(s, 4, 10); }, "\x1b[6A"},
        // A bar item and its neighbour swap colours: the neighbour is in the
        // pen the terminal has, so it goes first and one SGR is left.
        {"the run in the terminal's pen first", [](Session& s) { s.put(1, 1, "AAAA", 0x0E); },
         [](Session& s) {
             // AAAA left the cursor in column 5 and the pen at 0x0E, so BBBB goes out with neither
             // a move nor a colour. The carriage return then goes back for the other half.
             s.put(1, 1, "AAAA", 0x1F);
             s.put(1, 5, "BBBB", 0x0E);
         },
         "BBBB\r\x1b[38;5;231;48;5;19mAAAA"},
    });
}

TEST(RenderFrame, RunsOfOneCharacterAsRepWhereTheTerminalHasIt) {
    // The shade takes three bytes in UTF-8. REP repeats the character before it, so one glyph and
    // a count of 19 make twenty cells, five bytes in place of 57.
    auto shade = [](Session& s) { s.put(5, 1, std::string(20, '\xB1'), 0x7B); };
    check_frames({{"twenty shades", nullptr, shade, "\x1b[5H\x1b[38;5;87;48;5;248m\xe2\x96\x92\x1b[19b"}});
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "\xe2\x96\x92";
    check_frames({{"twenty shades without REP", nullptr, shade, "\x1b[5H\x1b[38;5;87;48;5;248m" + twenty}},
                 ColourMode::indexed256, RepeatMode::none);
    // In this mode a run may use REP only if its character is ASCII: the shades are written out
    // and the dashes repeated. Both rows have one attribute, so the colour is sent once.
    Session ascii_only(ColourMode::indexed256, RepeatMode::ascii);
    ascii_only.put(5, 1, std::string(20, '\xB1'), 0x7B);
    ascii_only.put(6, 1, std::string(20, '-'), 0x7B);
    EXPECT_EQ(shown(ascii_only.frame()), shown("\x1b[5H\x1b[38;5;87;48;5;248m" + twenty + "\r\n-\x1b[19b"));
    // Two blanks are cheaper as they stand.
    check_frames({{"two blanks", nullptr, [](Session& s) { s.put(5, 1, "  ", 0x4F); }, "\x1b[5H\x1b[48;5;124m  "}});
}

// The XTVERSION answers of the terminals tried, and what each repeats.
TEST(RenderFrame, RepeatModeFollowsTheTerminalsVersionAnswer) {
    struct Case {
        const char* version;
        RepeatMode rep;
    };
    // tmux gets the ASCII mode up to 3.4 and the full one from 3.5. The minor version must be
    // compared as a number: 3.10 comes after 3.4. The name must match in case too, and a name or
    // version that cannot be placed gets no REP, since a terminal without it would lose the run.
    const Case table[] = {
        {"XTerm(379)", RepeatMode::any},     {"XTerm(390)", RepeatMode::any}, {"tmux 3.3a", RepeatMode::ascii},
        {"tmux 3.4", RepeatMode::ascii},     {"tmux 2.9", RepeatMode::ascii}, {"tmux 3.5a", RepeatMode::any},
        {"tmux 3.10", RepeatMode::any},      {"tmux 4.0", RepeatMode::any},   {"tmux next-3.6", RepeatMode::none},
        {"tmux ", RepeatMode::none},         {"", RepeatMode::none},          {"xterm(390)", RepeatMode::none},
        {"kitty(0.26.5)", RepeatMode::none}, {"VTE(7006)", RepeatMode::none}, {"WezTerm 20230712", RepeatMode::none},
        {"iTerm2 3.4.19", RepeatMode::none},
    };
    for (const Case& c : table) EXPECT_EQ(int(term_rep_for_version(c.version)), int(c.rep)) << c.version;
}

TEST(RenderFrame, PenChangesTakeTheShorterOfResetAndChange) {
    // In eight colours 0x1E is bold yellow on blue and 0x14 plain red on blue. Turning bold off
    // with 22 keeps the blue; a reset would have to send it again and come out longer.
    check_frames({{"bold off and a new colour", [](Session& s) { s.put(1, 1, "a", 0x1E); },
                   [](Session& s) { s.put(1, 2, "b", 0x14); }, "\x1b[22;31mb"},
                  // Eight colours have no bright background: 0x9F looks as 0x1F does.
                  {"an attribute that looks the same is not sent again", nullptr,
                   [](Session& s) { s.put(3, 5, " ", 0x9F); }, ""}},
                 ColourMode::ansi8);
    // 0x6E is yellow on brown: 0xFFFF55 is 255;255;85 and 0xAA5500 is 170;85;0.
    check_frames({{"truecolor sends the VGA colours", nullptr, [](Session& s) { s.put(1, 1, "a", 0x6E); },
                   "\x1b[H\x1b[38;2;255;255;85;48;2;170;85;0ma"}},
                 ColourMode::truecolor);
}

TEST(RenderFrame, FirstFrameClearsAndAfterInvalidateTheScreenComesAgain) {
    RenderState st;
    VirtualScreen vs;
    TermCaps caps;
    caps.colours = ColourMode::ansi16;
    caps.rep = RepeatMode::any;
    for (auto& row : vs.cells)
        for (Cell& c : row) c = Cell{'-', 0x07};
    std::string first = render_frame(st, vs, caps);
    // The prefix is 3 + 3 + 4 + 8 = 18 bytes: reset, home, clear, colours. The reset goes before
    // the clear because many terminals erase with the current background.
    EXPECT_EQ(shown(first.substr(0, 18)), shown("\x1b[m\x1b[H\x1b[2J\x1b[37;40m"));
    EXPECT_EQ(render_frame(st, vs, caps), "");
    // From here the state no longer vouches for what is on the terminal, so the same screen has to
    // be sent in full.
    render_invalidate(st);
    std::string again = render_frame(st, vs, caps);
    // The pen is unknown now: it starts from a reset.
    EXPECT_EQ(shown(again.substr(0, 18)), shown("\x1b[m\x1b[H\x1b[2J\x1b[37;40m"));
    EXPECT_EQ(shown(again), shown(first));
}

TEST(RenderFrame, AShorterScreenBlanksTheRowsBelowIt) {
    RenderState st;
    VirtualScreen vs;
    TermCaps caps;
    caps.rows = 50;
    caps.colours = ColourMode::ansi16;
    vs.rows = 50;
    render_frame(st, vs, caps);
    vs.rows = 25;
    // Erases from row 26 to the end of the terminal, which still has 50 rows. The reset stands
    // before the erase, so the blank rows do not take on the last background.
    EXPECT_EQ(shown(render_frame(st, vs, caps)), shown("\x1b[26H\x1b[m\x1b[J"));
    // Back to 50 rows: the lower half is sent again onto the blank.
    vs.rows = 50;
    std::string grown = render_frame(st, vs, caps);
    // The erase left the cursor at the start of row 26, so the colours, eight bytes, and the first
    // blank follow without a move.
    EXPECT_EQ(shown(grown.substr(0, 9)), shown("\x1b[37;40m ")) << shown(grown);
    // Each of the 2000 cells costs at least a byte here. Fewer would mean that some were taken as
    // still shown from the first 50-row frame.
    EXPECT_GE(grown.size(), size_t(25 * 80));
}

}  // namespace

namespace {

// A 25-row screen of one fill, with text put on some rows.
VirtualScreen filled_screen(uint8_t ch, uint8_t attr) {
    // Every row of the buffer is filled, but the number of rows stays at the default.
    VirtualScreen vs;
    for (auto& row : vs.cells)
        for (Cell& c : row) c = Cell{ch, attr};
    return vs;
}

void put_text(VirtualScreen& vs, int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) vs.cells[row - 1][col - 1 + int(i)] = Cell{uint8_t(text[i]), attr};
}

}  // namespace

TEST(RenderFrame, ATerminalOneRowShortGivesUpTheRowThatCarriesLess) {
    // With 24 rows for 25, either the first or the last row has to go. A top of 1 gives up row 25,
    // a top of 2 gives up row 1 and shows rows 2 to 25.
    struct Case {
        const char* what;
        std::function<void(VirtualScreen&)> draw;
        int terminal_rows;
        // Decides when both rows carry equally little, so the picture does not jump up and down
        // between frames.
        int top_before;  // the row shown first in the frame before
        int top;
    };
    auto desktop = [](VirtualScreen& vs) {
        vs = filled_screen(0xB1, 0x7B);
        put_text(vs, 25, 33, "\x10 F1 = Hilfe \x11", 0x7B);
    };
    const std::vector<Case> table = {
        {"the desktop: row 1 is all shade, row 25 has the hint", desktop, 24, 1, 2},
        {"a help line on row 1 over the desktop",
         [&](VirtualScreen& vs) {
             // Row 25 still has its hint, but the help text on row 1 is longer and wins, even
             // though the frame before had given that row up.
             desktop(vs);
             put_text(vs, 1, 1, std::string(80, ' '), 0x30);
             put_text(vs, 1, 2, "BlattL\x84nge Ihres Druckers (in Zeilen gez\x84hlt)", 0x30);
         },
         24, 2, 1},
        {"a box's title on row 1 of the backup listing, row 25 blank",
         [](VirtualScreen& vs) {
             vs = filled_screen(' ', 0x07);
             put_text(vs, 1, 2, "Datentr\x84ger in Laufwerk A hat keine Bezeichnung", 0x07);
             put_text(vs, 1, 58,
                      "\xB0\xB0\xB0\xB0\xB0\xB0\xB0"
                      "DIRECTORY\xB0\xB0\xB0\xB0\xB0\xB0\xB0",
                      0x70);
         },
         24, 2, 1},
        {"the bottom edge of a box on row 25",
         [](VirtualScreen& vs) {
             // Line drawing counts as content; the shade that fills row 1 does not.
             vs = filled_screen(0xB1, 0x7B);
             put_text(vs, 25, 10, "\xC8" + std::string(40, '\xCD') + "\xBC", 0x1F);
         },
         24, 1, 2},
        {"both rows one fill: the row given up before stays given up",
         [](VirtualScreen& vs) { vs = filled_screen(' ', 0x07); }, 24, 2, 2},
        {"both rows one fill, at first: the last row goes", [](VirtualScreen& vs) { vs = filled_screen(' ', 0x07); },
         24, 1, 1},
        {"the cursor on row 25 keeps it",
         [](VirtualScreen& vs) {
             // Row 1 has text and row 25 none, yet row 25 stays: a visible cursor outweighs text.
             vs = filled_screen(' ', 0x07);
             put_text(vs, 1, 1, "Kopiere", 0x07);
             vs.cursor_visible = true;
             vs.cursor_row = 25;
         },
         24, 1, 2},
        {"a terminal of 25 rows shows all", desktop, 25, 1, 1},
        {"a terminal of 23 rows is too small for the rule", desktop, 23, 1, 1},
    };
    for (const Case& c : table) {
        VirtualScreen vs;
        c.draw(vs);
        RenderState st;
        // Stands in for an earlier frame; the choice is tested alone and nothing is rendered.
        st.top = c.top_before;
        TermCaps caps;
        caps.rows = c.terminal_rows;
        EXPECT_EQ(render_top_row(st, vs, caps), c.top) << c.what;
    }
}

TEST(RenderFrame, ATerminalOneRowShortShowsTheScreenFromTheRowItKeeps) {
    RenderState st;
    TermCaps caps;
    caps.rows = 24;
    caps.colours = ColourMode::mono;
    VirtualScreen vs = filled_screen(' ', 0x07);
    put_text(vs, 25, 1, "X", 0x07);
    vs.cursor_visible = true;
    vs.cursor_row = 25;
    vs.cursor_col = 2;
    // Row 25 carries more than row 1: it is the terminal's row 24, and so is the cursor.
    EXPECT_EQ(shown(render_frame(st, vs, caps)), shown("\x1b[m\x1b[H\x1b[2J\x1b[24HX\x1b[?25h"));
    EXPECT_EQ(st.top, 2);
    EXPECT_EQ(render_frame(st, vs, caps), "");
    // A help line on row 1: the screen moves down a row; what the terminal
    // already shows at each row is not sent again.
    vs.cursor_visible = false;
    put_text(vs, 1, 1, "Hilfe zum Feld", 0x07);
    // With the cursor hidden and the X gone, nothing holds row 25 any longer, and row 1 wins.
    put_text(vs, 25, 1, " ", 0x07);
    // The comparison goes by terminal row, after the shift: terminal row 24 now stands for screen
    // row 24, which is blank, so one blank covers the old X.
    EXPECT_EQ(shown(render_frame(st, vs, caps)), shown("\x1b[HHilfe zum Feld\x1b[24H \x1b[?25l"));
    EXPECT_EQ(st.top, 1);
}
