// Screen set-up: the colour or monochrome choice and the desktop attributes.
#pragma once

struct DesktopAttrs {
    int desktop_attr = 0x70;       // the shaded background and the help hint on row 25
    int title_attr = 0x07;         // the title line on row 3
    int menu_bar_attr = 0x07;      // the main menu bar on row 23
    int menu_current_attr = 0xF0;  // the bar's current item while it waits for a key
    int menu_chosen_attr = 0xF0;   // the item after it has been chosen
};
extern DesktopAttrs desktop;

// The " Bildschirm " question at (row, col); sets program.mono_display. It
// cannot be left without a choice.
void choose_display(int row, int col);
// The five desktop attributes for program.mono_display.
void set_desktop_attrs();
