// The print parameters a printing module (card file, memo, notebook) gets
// from its entry: the printer layout from the settings, the frame, title and
// footer of its printouts, and a few values of the module's own. Built anew
// on every entry by output_profile and dropped when the module returns.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"

struct OutputProfile {
    // The printer layout, from the settings.
    int16_t page_length = 0;  // lines per sheet: 0 (continuous paper) or 50-90
    int16_t top_margin = 0;   // empty lines above a printout, 0-9
    int16_t blank_lines = 0;  // spacer lines between two text lines, 0 or 1 (the notebook always 0)
    int16_t left_margin = 0;  // blanks before every printed line, 0-20
    std::string start_codes;  // control-code list sent before a printout
    std::string end_codes;    // and after it
    // The module's printouts.
    int16_t frame_style = 0;   // printed frame: card file 6, memo 2 (also its menu's frame), notebook 0 (none)
    std::string module_title;  // the module's name, also its help topic
    std::string footer;        // on the printed frame's bottom edge
    // The module's own values.
    int16_t notebook_mark = 0;  // -1 in the notebook only: the page editor's page insertion works
    int16_t memo_mode = 0;      // memo: 0 at start-up, -1 from the menu
    int16_t memo_start_up = 0;  // memo: -1 at start-up, else 0
    int16_t view_row = 0;       // card view: top row of its window
    int16_t view_col = 0;       // card view: left column of its window
    int16_t view_scheme = 0;    // card view: frame style of the card editor's window
    int16_t view_style = 0;     // card view: shadow of the card editor's window
};

// A module's profile: page length, margins, spacer lines and control codes
// from the settings, the module's frame style, and its name as title and
// footer. The module's own values are 0 for its entry to set.
OutputProfile output_profile(const Settings& s, const std::string& module_title, int frame_style);
