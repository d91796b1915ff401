// A pick list: a long list of lines in a pop-up window, one chosen with the
// cursor keys, PgUp/PgDn, Home/End or the wheel and taken with Enter. The
// list may still grow while it is shown: between two looks at the keyboard
// the caller's fill adds to it, so the user reads the first lines while the
// rest comes, and a key is answered at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/terminal/keys.h"

struct PickLine {
    std::string text;  // CP437; cut to the window
    int mark_at = -1;  // a part of text shown in the mark colour, -1 none
    int mark_length = 0;
};

struct PickList {
    int row = 2, col = 2, height = 21, width = 78;  // the window, frame included
    std::string title;                              // on the top frame
    int frame_attr = 0, text_attr = 0, bar_attr = 0, mark_attr = 0, style = 2, shadow = 2;
    std::function<size_t()> count;               // lines there are now
    std::function<PickLine(size_t index)> line;  // line index (from 0)
    // One short step of filling; false once nothing more will come. Empty:
    // the list is complete.
    std::function<bool()> fill;
    // The text on the bottom frame for a count, while filling or complete.
    std::function<std::string(size_t count, bool filling)> count_text;
    size_t current = 0;  // in and out: the line under the bar
    size_t top = 0;      // in and out: the first line shown
};

// Shows the list until Enter (current is the line taken), Esc or F1, and
// gives that key; keys::none when filling ended with an empty list. The
// window is closed again. Filling stops while no key is handled only for
// the moments fill itself takes: each call should do a few milliseconds'
// work at most.
Key run_pick_list(PickList& list);

// The first line shown for a current line, so that it is on the screen.
size_t pick_list_top(size_t current, size_t top, size_t rows);
