// Closes what a test left open on the toolkit's stacks: menus, windows and
// mouse zones, so the next step or test starts on a bare screen.
#pragma once

#include "ui/toolkit/toolkit.h"

inline void close_everything_open() {
    while (menu_depth() > 0) close_menu();
    while (window_depth() > 0) close_window();
    drop_mouse_zones(zone_count());
}
