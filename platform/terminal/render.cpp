// The terminal renderer. A frame goes row by row, left to right, over the
// cells whose glyph or pen differ from what the terminal shows; each run is
// reached by the cheapest cursor movement known to work on ECMA-48 terminals
// and written with the fewest bytes (REP for runs of one character).
// Everything here works on 1-based (row, column) like the virtual screen.
#include "platform/terminal/render.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// DOS colours count blue in bit 0 and red in bit 2, ANSI the other way round.
constexpr int ansi_of(int dos) { return (dos & 8) | ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

constexpr uint32_t palette_rgb(int index) {
    if (index < 16) return kVga[ansi_of(index)];  // the palette of a PC console, in ANSI order
    if (index >= 232) {
        uint32_t g = uint32_t(8 + 10 * (index - 232));
        return g << 16 | g << 8 | g;
    }
    constexpr uint32_t level[6] = {0, 95, 135, 175, 215, 255};
    int i = index - 16;
    return level[i / 36] << 16 | level[i / 6 % 6] << 8 | level[i % 6];
}

constexpr int nearest_fixed(uint32_t rgb) {
    int best = 16;
    long best_distance = -1;
    for (int i = 16; i < 256; ++i) {
        uint32_t p = palette_rgb(i);
        long dr = long(rgb >> 16) - long(p >> 16), dg = long(rgb >> 8 & 0xFF) - long(p >> 8 & 0xFF),
             db = long(rgb & 0xFF) - long(p & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

// The nearest fixed colour of every VGA colour, worked out by the compiler.
constexpr auto kNearestOfVga = [] {
    std::array<uint8_t, 16> n{};
    for (int i = 0; i < 16; ++i) n[size_t(i)] = uint8_t(nearest_fixed(kVga[i]));
    return n;
}();

constexpr std::string_view kCsi = "\x1b[";
// Frames up to this size are also tried in a second order of runs.
constexpr size_t kSmallFrame = 1024;

PenColour indexed(int i) { return PenColour{PenColour::indexed, uint32_t(i)}; }

void add_number(std::string& s, unsigned n) {
    char buf[12];
    int len = 0;
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (len) s += buf[--len];
}

// CSI with one number and a final byte; a count of 1 is the default and left out.
std::string csi_count(int n, char final) {
    std::string s(kCsi);
    if (n != 1) add_number(s, unsigned(n));
    s += final;
    return s;
}

std::string cup(int row, int col) {
    std::string s(kCsi);
    if (row != 1 || col != 1) add_number(s, unsigned(row));
    if (col != 1) {
        s += ';';
        add_number(s, unsigned(col));
    }
    s += 'H';
    return s;
}

void add_colour(std::string& params, const PenColour& c, bool fg) {
    if (!params.empty()) params += ';';
    switch (c.kind) {
    case PenColour::terminal_default: params += fg ? "39" : "49"; return;
    case PenColour::indexed:
        if (c.value < 8) add_number(params, (fg ? 30 : 40) + c.value);
        else if (c.value < 16) add_number(params, (fg ? 90 : 100) + c.value - 8);
        else {
            params += fg ? "38;5;" : "48;5;";
            add_number(params, c.value);
        }
        return;
    case PenColour::rgb:
        params += fg ? "38;2;" : "48;2;";
        add_number(params, c.value >> 16);
        params += ';';
        add_number(params, (c.value >> 8) & 0xFF);
        params += ';';
        add_number(params, c.value & 0xFF);
        return;
    }
}

void add_flag(std::string& params, const char* code) {
    if (!params.empty()) params += ';';
    params += code;
}

// The parameters that set every part of the pen from a reset.
std::string params_from_reset(const Pen& to) {
    std::string p = "0";
    if (to.bold) add_flag(p, "1");
    if (to.reverse) add_flag(p, "7");
    if (to.fg.kind != PenColour::terminal_default) add_colour(p, to.fg, true);
    if (to.bg.kind != PenColour::terminal_default) add_colour(p, to.bg, false);
    return p;
}

std::string params_from(const Pen& from, const Pen& to) {
    std::string p;
    if (from.bold != to.bold) add_flag(p, to.bold ? "1" : "22");
    if (from.reverse != to.reverse) add_flag(p, to.reverse ? "7" : "27");
    if (!(from.fg == to.fg)) add_colour(p, to.fg, true);
    if (!(from.bg == to.bg)) add_colour(p, to.bg, false);
    return p;
}

// One SGR from the terminal's pen to another, "" when they are the same.
std::string sgr(const RenderState& st, const Pen& to) {
    if (st.pen_known && st.pen == to) return "";
    std::string p = params_from_reset(to);
    if (st.pen_known) {
        std::string changed = params_from(st.pen, to);
        if (changed.size() < p.size()) p = changed;
    }
    if (p == "0") p.clear();
    return std::string(kCsi) + p + "m";
}

// The pens of every attribute in one colour mode, and for each a number
// that two attributes share when they look the same (eight colours and mono
// fold many together); worked out at the first frame in that mode. The
// renderer runs on the program's one screen thread.
struct PenTable {
    Pen pen[256];
    uint8_t look[256];
};

uint64_t pen_key(const Pen& p) {
    auto colour = [](const PenColour& c) { return uint64_t(c.kind) << 24 | c.value; };
    return colour(p.fg) << 28 | colour(p.bg) << 2 | uint64_t(p.bold) << 1 | uint64_t(p.reverse);
}

void build_pen_table(PenTable& t, ColourMode mode) {
    // Open addressing on the pen's key: 512 slots for at most 256 pens.
    std::array<uint64_t, 512> keys{};
    std::array<int16_t, 512> looks;
    looks.fill(-1);
    int distinct = 0;
    for (int a = 0; a < 256; ++a) {
        t.pen[a] = render_pen(uint8_t(a), mode);
        uint64_t key = pen_key(t.pen[a]);
        size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 55);
        while (looks[slot] >= 0 && keys[slot] != key) slot = (slot + 1) % keys.size();
        if (looks[slot] < 0) {
            keys[slot] = key;
            looks[slot] = int16_t(distinct++);
        }
        t.look[a] = uint8_t(looks[slot]);
    }
}

const PenTable& pen_table(ColourMode mode) {
    static PenTable tables[5];
    static bool built[5];
    size_t m = size_t(mode);
    if (!built[m]) {
        build_pen_table(tables[m], mode);
        built[m] = true;
    }
    return tables[m];
}

// The glyph of every CP437 byte, for comparing cells without a call.
const std::array<char32_t, 256>& glyphs() {
    static const auto table = [] {
        std::array<char32_t, 256> t{};
        for (int c = 0; c < 256; ++c) t[size_t(c)] = cell_glyph(uint8_t(c));
        return t;
    }();
    return table;
}

struct Frame {
    RenderState& st;
    const VirtualScreen& screen;
    const TermCaps& caps;
    std::string& out;
    const Pen* pens = nullptr;       // the pen of every attribute in this terminal's mode
    const uint8_t* looks = nullptr;  // attributes with the same number look the same
    const char32_t* glyph = nullptr;
    int top = 1;   // the screen's row on the terminal's first row
    int rows = 0;  // rows drawn: the screen's from top, clipped to the terminal
    int cols = 0;
    int shown_rows = 0;  // rows below this show the terminal's blank
};

// Rows and columns of a frame are the terminal's; the screen's row is r + top - 1.
const Cell* screen_row(const Frame& f, int r) { return f.screen.cells[r + f.top - 2]; }
const Cell& new_cell(const Frame& f, int r, int c) { return screen_row(f, r)[c - 1]; }

bool same_look(const Frame& f, const Cell& a, const Cell& b) {
    return f.glyph[a.ch] == f.glyph[b.ch] && f.looks[a.attr] == f.looks[b.attr];
}

// True when the terminal does not yet show the cell of the new screen.
bool needs_send(const Frame& f, int r, int c) {
    const Cell& want = new_cell(f, r, c);
    if (r > f.shown_rows) return !(f.glyph[want.ch] == U' ' && f.pens[want.attr] == Pen{});
    return !same_look(f, f.st.shown[r - 1][c - 1], want);
}

// The glyphs of cells the terminal already shows with the current pen, for
// stepping over them by writing them again; "" when that is not possible.
std::string gap_text(const Frame& f, int r, int from, int to) {
    if (!f.st.pen_known || to - from > 8) return "";
    std::string s;
    for (int c = from; c < to; ++c) {
        const Cell& cell = new_cell(f, r, c);
        if (needs_send(f, r, c) || !(f.pens[cell.attr] == f.st.pen)) return "";
        s += cell_glyph_utf8(cell.ch);
    }
    return s;
}

void keep_shorter(std::string& best, const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
}

// Within the row, from a known column.
std::string move_in_row(const Frame& f, int r, int from, int to) {
    if (from == to) return "";
    std::string best = to == 1 ? "\r" : "\r" + csi_count(to - 1, 'C');
    if (to > from) {
        keep_shorter(best, csi_count(to - from, 'C'));
        std::string gap = gap_text(f, r, from, to);
        if (!gap.empty()) keep_shorter(best, gap);
    } else {
        keep_shorter(best, csi_count(from - to, 'D'));
        if (from - to <= 3) keep_shorter(best, std::string(size_t(from - to), '\b'));
    }
    if (f.caps.hpa) keep_shorter(best, csi_count(to, 'G'));
    return best;
}

std::string cheapest_move(const Frame& f, int r, int c) {
    const RenderState& st = f.st;
    std::string best = cup(r, c);
    if (st.cursor_row == 0) return best;
    if (st.cursor_row == r) {
        // After the last column the cursor waits to wrap; only a carriage
        // return is sure to bring it back.
        if (st.cursor_col == 0) keep_shorter(best, c == 1 ? "\r" : "\r" + csi_count(c - 1, 'C'));
        else keep_shorter(best, move_in_row(f, r, st.cursor_col, c));
        return best;
    }
    // CR LF lands in column 1 of the next row whether or not the line
    // discipline adds a CR of its own.
    if (r == st.cursor_row + 1) keep_shorter(best, "\r\n" + move_in_row(f, r, 1, c));
    if (st.cursor_col == c)
        keep_shorter(best, r > st.cursor_row ? csi_count(r - st.cursor_row, 'B') : csi_count(st.cursor_row - r, 'A'));
    return best;
}

void move_to(Frame& f, int r, int c) {
    if (f.st.cursor_row == r && f.st.cursor_col == c) return;
    f.out += cheapest_move(f, r, c);
    f.st.cursor_row = r;
    f.st.cursor_col = c;
}

void set_pen(Frame& f, const Pen& p) {
    f.out += sgr(f.st, p);
    f.st.pen = p;
    f.st.pen_known = true;
}

// Writes the run of cells from column c that look like cell c, up to the last
// of them that needs sending; returns the column after it.
int send_run(Frame& f, int r, int c) {
    const Cell& first = new_cell(f, r, c);
    int last = c;
    for (int j = c + 1; j <= f.cols && same_look(f, new_cell(f, r, j), first); ++j)
        if (needs_send(f, r, j)) last = j;
    int n = last - c + 1;
    move_to(f, r, c);
    set_pen(f, f.pens[first.attr]);
    std::string_view glyph = cell_glyph_utf8(first.ch);
    std::string rep = csi_count(n - 1, 'b');
    bool can_repeat = f.caps.rep == RepeatMode::any || (f.caps.rep == RepeatMode::ascii && glyph.size() == 1);
    if (n > 1 && can_repeat && glyph.size() + rep.size() < glyph.size() * size_t(n)) {
        f.out += glyph;
        f.out += rep;
    } else {
        for (int k = 0; k < n; ++k) f.out += glyph;
    }
    for (int j = c; j <= last; ++j) f.st.shown[r - 1][j - 1] = new_cell(f, r, j);
    int next = last + 1;
    f.st.cursor_col = next > f.caps.cols ? 0 : next;
    return next;
}

// With first set, only the runs drawn in that pen.
void send_row(Frame& f, int r, const Pen* first = nullptr) {
    if (r <= f.shown_rows && std::memcmp(f.st.shown[r - 1], screen_row(f, r), sizeof(Cell) * size_t(f.cols)) == 0)
        return;
    for (int c = 1; c <= f.cols;) {
        if (needs_send(f, r, c) && (!first || f.pens[new_cell(f, r, c).attr] == *first)) c = send_run(f, r, c);
        else ++c;
    }
}

// The changed cells in row order; with first set, the runs drawn in that pen
// go ahead of the rest.
void send_cells(Frame& f, const Pen* first) {
    if (first)
        for (int r = 1; r <= f.rows; ++r) send_row(f, r, first);
    for (int r = 1; r <= f.rows; ++r) send_row(f, r);
}

// The whole terminal blank in its own colours, the cursor home.
void clear_all(Frame& f) {
    set_pen(f, Pen{});
    f.out += "\x1b[H\x1b[2J";
    f.st.cursor_row = f.st.cursor_col = 1;
    f.st.valid = true;
    f.shown_rows = 0;
}

// Rows left over from a taller screen go blank.
void clear_below(Frame& f, int last_row) {
    if (last_row >= f.caps.rows) return;
    move_to(f, last_row + 1, 1);
    set_pen(f, Pen{});
    f.out += "\x1b[J";
}

void place_cursor(Frame& f) {
    const VirtualScreen& s = f.screen;
    int row = s.cursor_row - f.top + 1;
    bool visible = s.cursor_visible && row >= 1 && row <= f.rows && s.cursor_col >= 1 && s.cursor_col <= f.cols;
    if (visible) move_to(f, row, s.cursor_col);
    if (f.st.cursor_visible != int(visible)) f.out += visible ? "\x1b[?25h" : "\x1b[?25l";
    f.st.cursor_visible = int(visible);
}

// How much a row carries: its cells unlike the row's most common cell.
int row_weight(const Cell* row) {
    uint16_t cells[kScreenCols];
    for (int c = 0; c < kScreenCols; ++c) cells[c] = uint16_t(row[c].ch << 8 | row[c].attr);
    std::sort(cells, cells + kScreenCols);
    int most = 0;
    for (int c = 0, run = 0; c < kScreenCols; ++c) {
        run = c > 0 && cells[c] == cells[c - 1] ? run + 1 : 1;
        most = std::max(most, run);
    }
    return kScreenCols - most;
}

}  // namespace

int render_top_row(const RenderState& state, const VirtualScreen& screen, const TermCaps& caps) {
    int rows = std::min(screen.rows, kMaxScreenRows);
    if (caps.rows != rows - 1 || rows < 2) return 1;
    if (screen.cursor_visible && screen.cursor_row == 1) return 1;
    if (screen.cursor_visible && screen.cursor_row == rows) return 2;
    int first = row_weight(screen.cells[0]), last = row_weight(screen.cells[rows - 1]);
    if (first == last) return state.top == 2 ? 2 : 1;
    return first < last ? 2 : 1;
}

uint32_t vga_rgb(int dos_colour) { return kVga[dos_colour & 15]; }
uint32_t xterm_256_rgb(int index) { return palette_rgb(index); }
int nearest_256(uint32_t rgb) { return nearest_fixed(rgb); }

Pen render_pen(uint8_t dos_attr, ColourMode mode) {
    int fg = dos_attr & 15, bg = dos_attr >> 4;
    Pen p;
    switch (mode) {
    case ColourMode::mono:
        p.bold = fg & 8;
        p.reverse = (bg & 7) != 0;
        break;
    case ColourMode::ansi8:
        p.fg = indexed(ansi_of(fg & 7));
        p.bg = indexed(ansi_of(bg & 7));
        p.bold = fg & 8;
        break;
    case ColourMode::ansi16:
        p.fg = indexed(ansi_of(fg));
        p.bg = indexed(ansi_of(bg));
        break;
    case ColourMode::indexed256:
        p.fg = indexed(kNearestOfVga[size_t(fg)]);
        p.bg = indexed(kNearestOfVga[size_t(bg)]);
        break;
    case ColourMode::truecolor:
        p.fg = PenColour{PenColour::rgb, vga_rgb(fg)};
        p.bg = PenColour{PenColour::rgb, vga_rgb(bg)};
        break;
    }
    return p;
}

namespace {

// "tmux 3.5a": major and minor as 305; 0 when there is no number.
int dotted_version(std::string_view text) {
    int major = 0, minor = 0;
    size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && major < 1000) major = major * 10 + (text[i++] - '0');
    if (i == 0) return 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && minor < 100)
            minor = minor * 10 + (text[i++] - '0');
    }
    return major * 100 + minor;
}

}  // namespace

RepeatMode term_rep_for_version(std::string_view version) {
    // xterm repeats any character, also one outside ASCII.
    if (version.rfind("XTerm(", 0) == 0) return RepeatMode::any;
    // tmux repeats a character outside ASCII from 3.5 on; before, only ASCII.
    if (version.rfind("tmux ", 0) == 0) {
        int v = dotted_version(version.substr(5));
        if (v == 0) return RepeatMode::none;
        return v >= 305 ? RepeatMode::any : RepeatMode::ascii;
    }
    return RepeatMode::none;
}

void render_invalidate(RenderState& state) {
    state.valid = false;
    state.cursor_row = state.cursor_col = 0;
    state.cursor_visible = -1;
    state.pen_known = false;
}

std::string render_frame(RenderState& state, const VirtualScreen& screen, const TermCaps& caps) {
    std::string out;
    const PenTable& pens = pen_table(caps.colours);
    Frame f{state, screen, caps, out, pens.pen, pens.look, glyphs().data()};
    f.top = render_top_row(state, screen, caps);
    f.rows = std::min({screen.rows - f.top + 1, caps.rows, kMaxScreenRows});
    f.cols = caps.cols < kScreenCols ? caps.cols : kScreenCols;
    f.shown_rows = state.rows;
    bool repaint = !state.valid;
    if (repaint) clear_all(f);
    if (f.shown_rows > f.rows) {
        clear_below(f, f.rows);
        f.shown_rows = f.rows;
    }
    // Drawing first what is in the pen the terminal already has saves going
    // to another pen and back (a bar item and its neighbour swap colours);
    // the jump back may cost more than that, so for a small frame both
    // orders are worked out and the shorter is sent. On a cleared screen the
    // pen is the terminal's own, which no cell still to send has.
    bool try_pen_first = state.pen_known && !repaint;
    RenderState before;
    if (try_pen_first) before = state;
    size_t prefix = out.size();
    send_cells(f, nullptr);
    place_cursor(f);
    if (try_pen_first && out.size() - prefix <= kSmallFrame) {
        std::string other;
        Frame g{before, screen, caps, other, f.pens, f.looks, f.glyph};
        g.top = f.top;
        g.rows = f.rows;
        g.cols = f.cols;
        g.shown_rows = f.shown_rows;
        Pen current = before.pen;
        send_cells(g, &current);
        place_cursor(g);
        if (other.size() < out.size() - prefix) {
            out.resize(prefix);
            out += other;
            state = before;
        }
    }
    state.rows = f.rows;
    state.top = f.top;
    return out;
}
