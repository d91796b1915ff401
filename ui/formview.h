// The form viewer: a window of labelled fields edited one at a time and kept
// in a text-line file.
#pragma once

#include <string>
#include <vector>

// labels, masks, values, rows and help are indexed 1..count (count = the
// upper bound of values). texts: 0 values file (empty = none), 1 help topic,
// 2 window title. cfg: 0 top row, 1 left column, 2 field to start on (0 =
// the first), 5 mode, 8 place of the help line. Modes: 1 load only, 2 load
// and show and return with the window open, 3 show and edit without
// loading, any other load, show and edit. Help line places: 0 next to the
// field, 1 screen row 1, 2 the row above the window, 4 row 25.
// The places in texts and in cfg, by name.
namespace form_text {
inline constexpr int file = 0, help_topic = 1, title = 2;
}
namespace form_cfg {
inline constexpr int top = 0, left = 1, first_field = 2, mode = 5, help_place = 8;
}
void run_form_view(std::vector<std::string>& labels, std::vector<std::string>& masks, std::vector<std::string>& values,
                   std::vector<int>& rows, std::vector<std::string>& texts, std::vector<int>& cfg,
                   std::vector<std::string>& help);
