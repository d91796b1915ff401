// A small program on the real terminal backend for the end-to-end tests: it
// draws a frame, coloured text and CP437 glyphs, shows every decoded key and
// mouse event, and ends on Esc.
//
//   gedan_probe [--linger]
//
// Before it takes the terminal it prints "probe: vorher" on the user's screen,
// after giving it back "probe: nachher" (Esc, exit status 0) or
// "probe: geschlossen" (terminal closed, status 3). With --linger it asks for
// more events after the terminal closed and fails (status 4) unless each
// answer is "closed" at once. Ctrl+C aborts, to test the crash path.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"

namespace {

void put(int row, int col, const std::string& cp437_text, uint8_t attr) {
    for (size_t i = 0; i < cp437_text.size() && col + int(i) <= kScreenCols; ++i)
        vscreen.cells[row - 1][col - 1 + i] = Cell{uint8_t(cp437_text[i]), attr};
}

void clear_row(int row, uint8_t attr) {
    for (int c = 1; c <= kScreenCols; ++c) vscreen.cells[row - 1][c - 1] = Cell{' ', attr};
}

void draw_frame() {
    for (int r = 1; r <= vscreen.rows; ++r) clear_row(r, 0x17);
    std::string top = "╔"_cp, bottom = "╚"_cp;
    for (int i = 0; i < 78; ++i) {
        top += "═"_cp;
        bottom += "═"_cp;
    }
    put(1, 1, top + "╗"_cp, 0x1F);
    put(vscreen.rows, 1, bottom + "╝"_cp, 0x1F);
    for (int r = 2; r < vscreen.rows; ++r) {
        put(r, 1, "║"_cp, 0x1F);
        put(r, 80, "║"_cp, 0x1F);
    }
    put(2, 3, "GLYPHEN ►↑↓←≡· äöüß ░▒▓█ ─│┌┐└┘"_cp, 0x1E);
    put(3, 3, "FARBEN", 0x17);
    for (int a = 0; a < 16; ++a) put(3, 10 + a * 2, "██"_cp, uint8_t(a));
    put(4, 3, "HINTERGRUND", 0x17);
    for (int b = 0; b < 16; ++b) put(4, 15 + b * 2, "  ", uint8_t(b * 16 + 15));
    put(6, 3, "Esc beendet", 0x17);
    put(7, 3, "ZEILEN " + std::to_string(term_max_rows()), 0x17);
}

std::string key_line(const InputEvent& ev) {
    if (ev.kind == InputEvent::refused) return "REFUSED";
    return (ev.text.empty() ? "KEY " : "TEXT " + ev.text + " KEY ") + std::to_string(ev.key.ascii) + "," +
           std::to_string(ev.key.scan);
}

std::string mouse_line(const InputEvent& ev) {
    static const char* const actions[] = {"PRESS", "RELEASE", "MOTION"};
    return std::string("MOUSE ") + actions[ev.action] + " " + std::to_string(ev.row) + "," + std::to_string(ev.col) +
           " BUTTON " + std::to_string(ev.button) + " HELD " + std::to_string(ev.buttons);
}

int linger_after_close() {
    for (int i = 0; i < 1000; ++i) {
        InputEvent ev;
        if (!term_poll_event(ev, -1) || ev.kind != InputEvent::closed) return 4;
    }
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    bool linger = argc > 1 && std::strcmp(argv[1], "--linger") == 0;
    std::printf("probe: vorher\n");
    std::fflush(stdout);
    term_open();
    vscreen.rows = 25;
    draw_frame();
    int events = 0, resizes = 0;
    for (;;) {
        InputEvent ev;
        if (!term_poll_event(ev, -1)) continue;
        if (ev.kind == InputEvent::closed) {
            int status = linger ? linger_after_close() : 3;
            term_close();
            std::printf("probe: geschlossen\n");
            return status;
        }
        if (ev.kind == InputEvent::resize) {
            clear_row(8, 0x17);
            put(8, 3, "RESIZE " + std::to_string(++resizes) + " MAX " + std::to_string(term_max_rows()), 0x17);
            continue;
        }
        ++events;
        clear_row(10, 0x17);
        put(10, 3, "EVENTS " + std::to_string(events), 0x17);
        if (ev.kind == InputEvent::mouse_event) {
            clear_row(12, 0x17);
            put(12, 3, mouse_line(ev), 0x17);
            continue;
        }
        clear_row(11, 0x17);
        put(11, 3, key_line(ev), 0x17);
        if (ev.key.ascii == 3) std::abort();
        if (ev.key == keys::esc) break;
    }
    term_close();
    term_close();  // twice on purpose: must be harmless
    std::printf("probe: nachher\n");
    return 0;
}
