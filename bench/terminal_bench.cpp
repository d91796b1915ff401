// What the real terminal backend sends: bytes for moving a menu bar by one
// item (goal: under 100) and for redrawing a whole 80x25 screen (goal: under
// 10 KB), measured on a pseudo-terminal of 80x25 under xterm-256color.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "platform/terminal/ncurses/backend.h"

namespace {

// The figures the goals are checked on: the last run of each benchmark.
double bytes_per_move = -1, bytes_per_redraw = -1;

struct Pty {
    int master = -1, slave = -1;
};

Pty open_terminal() {
    static Pty pty;
    if (pty.master >= 0) return pty;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&pty.master, &pty.slave, nullptr, nullptr, &ws) != 0) {
        std::perror("openpty");
        std::exit(1);
    }
    fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    if (!term_open_on_fd(pty.slave, pty.slave, "xterm-256color")) {
        std::fprintf(stderr, "no terminal\n");
        std::exit(1);
    }
    return pty;
}

// Bytes the terminal has received since the last call.
size_t drain(const Pty& pty) {
    size_t total = 0;
    char buf[65536];
    ssize_t n;
    while ((n = read(pty.master, buf, sizeof buf)) > 0) total += size_t(n);
    return total;
}

void put(int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && col + int(i) <= kScreenCols; ++i)
        vscreen.cells[row - 1][col - 1 + i] = Cell{uint8_t(text[i]), attr};
}

// A desktop-like screen: text of every kind, a few colours.
void fill_screen(int variant) {
    static const char* const words[] = {"Gedankenbox", "Notizbuch", "Memo", "Datensicherung", "Quit"};
    for (int r = 1; r <= 25; ++r) {
        std::string line;
        while (line.size() < 80) line += std::string(words[(r + variant + line.size()) % 5]) + " ";
        put(r, 1, line.substr(0, 80), uint8_t(((r + variant) % 7 + 1) * 16 + (r + variant) % 15 + 1));
    }
}

struct BarItem {
    int col;
    std::string text;
};

const BarItem kBar[] = {{5, " Gedankenbox "},     {19, " Memo "},          {26, " Notizbuch "},
                        {39, " Datensicherung "}, {56, " Einstellungen "}, {72, " Quit "}};
constexpr uint8_t kBarAttr = 0x70, kCurrentAttr = 0x1F;

void draw_bar(int current) {
    put(23, 1, std::string(80, ' '), kBarAttr);
    for (int i = 0; i < 6; ++i) put(23, kBar[i].col, kBar[i].text, i == current ? kCurrentAttr : kBarAttr);
}

void BM_MenuBarMove(benchmark::State& state) {
    Pty pty = open_terminal();
    fill_screen(0);
    int current = 0;
    draw_bar(current);
    term_redraw_all();
    drain(pty);
    size_t bytes = 0, moves = 0;
    for (auto _ : state) {
        int next = (current + 1) % 6;
        // As the bar does: the old item back to normal, the new one highlighted.
        put(23, kBar[current].col, kBar[current].text, kBarAttr);
        put(23, kBar[next].col, kBar[next].text, kCurrentAttr);
        term_refresh();
        bytes += drain(pty);
        ++moves;
        current = next;
    }
    bytes_per_move = double(bytes) / double(moves);
    state.counters["bytes_per_move"] = bytes_per_move;
}
BENCHMARK(BM_MenuBarMove);

void BM_FullRedraw(benchmark::State& state) {
    Pty pty = open_terminal();
    size_t bytes = 0, redraws = 0;
    int variant = 0;
    for (auto _ : state) {
        // Every cell changes: new text and new colours on all 25 rows.
        fill_screen(++variant);
        term_refresh();
        bytes += drain(pty);
        ++redraws;
    }
    bytes_per_redraw = double(bytes) / double(redraws);
    state.counters["bytes_per_redraw"] = bytes_per_redraw;
}
BENCHMARK(BM_FullRedraw);

// Nothing changed, nothing sent: the toolkit refreshes before every wait.
void BM_RefreshUnchanged(benchmark::State& state) {
    Pty pty = open_terminal();
    fill_screen(5);
    term_refresh();
    drain(pty);
    size_t bytes = 0, refreshes = 0;
    for (auto _ : state) {
        term_refresh();
        bytes += drain(pty);
        ++refreshes;
    }
    state.counters["bytes_per_refresh"] = double(bytes) / double(refreshes);
}
BENCHMARK(BM_RefreshUnchanged);

void BM_RepaintAfterResize(benchmark::State& state) {
    Pty pty = open_terminal();
    fill_screen(3);
    term_refresh();
    drain(pty);
    size_t bytes = 0, repaints = 0;
    for (auto _ : state) {
        term_redraw_all();  // clears the terminal and sends every cell
        bytes += drain(pty);
        ++repaints;
    }
    state.counters["bytes_per_repaint"] = double(bytes) / double(repaints);
}
BENCHMARK(BM_RepaintAfterResize);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    term_close();
    benchmark::Shutdown();
    char buf[120];
    std::snprintf(buf, sizeof buf, "menu bar move by one item: %.0f B (goal < 100)", bytes_per_move);
    check_goal(bytes_per_move >= 0 && bytes_per_move < 100, buf);
    std::snprintf(buf, sizeof buf, "whole 80x25 screen redrawn: %.0f B (goal < 10 KB)", bytes_per_redraw);
    check_goal(bytes_per_redraw >= 0 && bytes_per_redraw < 10240, buf);
    return goals_verdict();
}
