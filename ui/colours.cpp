// Colour schemes: the window colours of the modules, the menu colours handed
// to the toolkit, the scheme stack that lets a module go back to its caller's
// colours, and the help viewer's colours and place.
#include "ui/colours.h"

#include <array>

#include "base/globals.h"
#include "ui/toolkit/toolkit.h"

// Applies a numbered colour scheme in one pass: set_colour_scheme pushes or pops the scheme stack,
// refills the shared colours object and hands the toolkit a menu palette built from it. The order
// matters, because the palette copies values that must already be set. The named colour functions
// and restore_colours all go through that path, so each selection adds one stack entry and each
// restore drops one. setup_help_viewer stands apart and leaves the stack alone.
Colours colours;

namespace {

// Loops may push without popping, so the stack is bounded: the oldest entry
// falls off the end.
constexpr int kStackDepth = 20;

struct SchemeEntry {
    int scheme = 0;
    int style = 0;
    int shadow = 0;
};

// Element 0 is the most recent scheme.
std::array<SchemeEntry, kStackDepth> scheme_stack{};

struct SchemeColours {
    int scheme, text, accent, dim, frame;
};

constexpr SchemeColours kColourSchemes[] = {
    {1, 0x1F, 0x1B, 0x1E, 0x19}, {2, 0x20, 0x21, 0x2A, 0x28}, {3, 0x31, 0x3F, 0x30, 0x3B}, {4, 0x4F, 0x4B, 0x4A, 0x4C},
    {5, 0x5F, 0x5A, 0x5E, 0x5D}, {6, 0x6F, 0x6E, 0x6A, 0x67}, {8, 0x8B, 0x8F, 0x8E, 0x87}, {14, 0xE0, 0xE4, 0xE2, 0xEF},
};

constexpr std::array<int, 7> kGreyMenuColours = {0xC4, 0x1B, 0x00, 0x1E, 0x1F, 0x1E, 0x6F};

// Shifts from the far end down so that no entry is overwritten before it is copied; the other
// direction would smear element 0 over the whole array.
void push_scheme(int scheme, int style, int shadow) {
    for (int i = kStackDepth - 1; i > 0; --i) scheme_stack[i] = scheme_stack[i - 1];
    scheme_stack[0] = {scheme, style, shadow};
}

// Drops the current scheme; the one below it becomes current.
SchemeEntry pop_scheme() {
    for (int i = 0; i < kStackDepth - 1; ++i) scheme_stack[i] = scheme_stack[i + 1];
    // Clearing the freed last place makes pops beyond the stored entries give scheme 0 instead of
    // repeating an old one.
    scheme_stack[kStackDepth - 1] = {};
    return scheme_stack[0];
}

void set_help_line_colours() {
    colours.help_line_attr = program.mono_display ? 0xF0 : 0xCF;
    colours.help_hot_attr = program.mono_display ? 0x0F : 0x4A;
}

void set_mono_colours() {
    colours.text_attr = 0x0F;
    colours.accent_attr = 0x70;
    colours.dim_attr = 0x07;
    colours.frame_attr = 0x07;
    colours.caption_attr = 0x07;
    colours.bar_attr = 0x70;
}

// A number missing from the table, such as the 0 an emptied stack gives, leaves text, accent, dim
// and frame as they were; caption and bar are still set.
void set_display_colours(int scheme) {
    for (const SchemeColours& s : kColourSchemes) {
        if (s.scheme != scheme) continue;
        colours.text_attr = s.text;
        colours.accent_attr = s.accent;
        colours.dim_attr = s.dim;
        colours.frame_attr = s.frame;
    }
    colours.caption_attr = colours.accent_attr;
    colours.bar_attr = scheme == 8 ? 0x9F : 0x0F;
}

// Elements 0 to 6 are the menu's own colours, 7 to 14 the style, the shadow and the current window
// colours. On a mono display the built-in set wins even for scheme 8.
void hand_menu_palette(int scheme, int style, int shadow) {
    std::array<int, 7> own = builtin_menu_colours(program.mono_display ? 5 : 4);
    if (scheme == 8 && !program.mono_display) own = kGreyMenuColours;
    std::array<int, 15> palette{};
    for (int i = 0; i < 7; ++i) palette[i] = own[i];
    palette[7] = style;
    palette[8] = colours.frame_attr;
    palette[9] = shadow;
    palette[10] = colours.caption_attr;
    palette[11] = colours.text_attr;
    palette[12] = colours.accent_attr;
    palette[13] = colours.bar_attr;
    palette[14] = colours.dim_attr;
    set_menu_palette(palette);
}

// The by-value parameters give set_colour_scheme variables to write to; what it writes back is
// dropped here.
void select_scheme(int scheme, int style, int shadow) { set_colour_scheme(scheme, style, shadow); }

}  // namespace

void set_colour_scheme(int& scheme, int& style, int& shadow) {
    colours.window_style = style;
    colours.window_shadow = shadow;
    set_help_line_colours();
    if (program.mono_display && colours.window_style == 0) colours.window_style = 1;
    if (scheme == 0) {
        // With 1 pushed and then 4, scheme 0 drops the 4 and carries on with 1, which stays on the
        // stack.
        SchemeEntry previous = pop_scheme();
        scheme = previous.scheme;
        style = previous.style;
        shadow = previous.shadow;
    } else {
        push_scheme(scheme, style, shadow);
    }
    if (program.mono_display) {
        set_mono_colours();
        // Happens after the push, so the stack keeps the style as requested and a later restore
        // adjusts it again: 0 becomes 1, 5 becomes 6.
        if (style == 0 || style == 5) ++style;
    } else {
        set_display_colours(scheme);
    }
    hand_menu_palette(scheme, style, shadow);
}

void colours_blue(int style, int shadow) { select_scheme(1, style, shadow); }
void colours_green(int style, int shadow) { select_scheme(2, style, shadow); }
void colours_red(int style, int shadow) { select_scheme(4, style, shadow); }
void colours_magenta(int style, int shadow) { select_scheme(5, style, shadow); }
void colours_grey(int style, int shadow) { select_scheme(8, style, shadow); }
void colours_yellow(int style, int shadow) { select_scheme(14, style, shadow); }
void restore_colours() { select_scheme(0, 0, 0); }

// Touches only the stack; the colours in use stay until the next scheme is set.
void clear_colour_schemes() { scheme_stack.fill({}); }

void setup_help_viewer() {
    mouse_full_range();
    std::array<int, 9> help = builtin_help_colours(3);
    help[0] = 0x02;
    help[1] = 0x60;
    help[4] = help[5] = 0x6F;
    help[6] = 0x6B;
    help[7] = 0x1E;
    help[8] = 0x6E;
    if (program.mono_display) {
        help[1] = 0x07;
        help[4] = help[5] = help[6] = 0x07;
        help[7] = 0x70;
        help[8] = 0x0F;
    }
    // Element 3 depends on the screen height, so the palette is handed over only after this
    // choice.
    if (screen_rows() <= 25) {
        set_help_layout(2, 23);
        help[3] = 0x00;
    } else {
        set_help_layout(9, 23);
        help[3] = 0x02;
    }
    set_help_palette(help);
}
