// Screen set-up: the " Bildschirm " question that picks the colour or the
// monochrome set, and the attributes of the desktop and the main menu bar
// for the set in use.
#include "frame/screen_setup.h"

#include "base/globals.h"
#include "platform/terminal/screen.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/toolkit/toolkit.h"

DesktopAttrs desktop;

namespace {

constexpr DesktopAttrs kColourSet{0x7B, 0x17, 0x1F, 0x0E, 0x4F};
constexpr DesktopAttrs kMonoSet{0x70, 0x07, 0x07, 0xF0, 0xF0};

// Whatever was typed while the question was open must not reach the desktop.
void discard_typed_keys() {
    while (key_waiting()) read_key();
    flush_keyboard();
}

}  // namespace

void choose_display(int row, int col) {
    for (;;) {
        program.mono_display = true;
        colours_blue(2, 0);
        int answer = 0;
        ask_two_way(row, col, " Bildschirm ", "FarbMonitor", "MonochromMonitor", "FM", answer, program.help_file,
                    "Bildschirm");
        discard_typed_keys();
        if (answer == 1 || answer == 2) {
            // Stored as given; NO_COLOR keeps the screen monochrome for this run.
            program.mono_answer = answer == 2;
            program.mono_display = program.mono_answer || no_colour_requested();
            return;
        }
    }
}

void set_desktop_attrs() { desktop = program.mono_display ? kMonoSet : kColourSet; }
