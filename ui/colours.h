// Colour schemes: the window colours of the modules, kept on a stack.
#pragma once

#include <array>

struct Colours {
    int text_attr = 0x1F;       // normal text inside windows, menu items, input fields
    int accent_attr = 0x1B;     // hot-key letters, highlighted text
    int dim_attr = 0x1E;        // dimmed items, displayed values
    int frame_attr = 0x19;      // window frames
    int bar_attr = 0x0F;        // menu selection bar, the field being edited
    int caption_attr = 0x1B;    // titles on frames
    int help_line_attr = 0xCF;  // field help line
    int help_hot_attr = 0x4A;   // its highlighted parts
    int window_style = 0;       // frame style 0-9 of the windows a module opens
    int window_shadow = 0;      // 0 none, 1 left, 2 right
};
extern Colours colours;

// scheme 0 returns to the previous scheme (writing it back into the three
// variables); any other number selects and remembers that scheme.
void set_colour_scheme(int& scheme, int& style, int& shadow);
void colours_blue(int style, int shadow);
void colours_green(int style, int shadow);
void colours_red(int style, int shadow);
void colours_magenta(int style, int shadow);
void colours_grey(int style, int shadow);
void colours_yellow(int style, int shadow);
void restore_colours();
// Forgets every remembered scheme (a fresh start, for tests).
void clear_colour_schemes();
void setup_help_viewer();
