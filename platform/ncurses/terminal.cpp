// The program's terminal backend (being filled in).
#include "platform/screen.h"

void term_open() {}
void term_close() {}
bool term_is_open() { return false; }
void term_refresh() {}
int term_max_rows() { return 25; }
bool term_poll_event(InputEvent& ev, int) {
    ev = InputEvent{};
    ev.kind = InputEvent::closed;
    return true;
}
void term_mouse_moved(int, int) {}
void term_suspend() {}
