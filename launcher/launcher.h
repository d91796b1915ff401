// The launcher ("P.A.X."): ends the program and starts one from a list.
#pragma once

#include <string>
#include <vector>

// One program line of PAX.PRG: "NAME►Description", or a tab (or several)
// in place of the ►.
struct ProgramEntry {
    std::string name;         // file name without ".EXE", as written
    std::string description;  // the menu item's text
    bool present = false;     // NAME.EXE is in the data directory and may be offered
};

// Program lines in file order; lines with neither ► nor a tab are dropped.
struct ProgramList {
    std::vector<ProgramEntry> entries;
};

// At most this many lines of PAX.PRG are read.
inline constexpr int kProgramLines = 18;

// Reads PAX.PRG from the data directory (a missing file gives an empty
// list). own_name (in capitals) is never offered; neither is a name that is
// empty, holds a path separator or a wildcard, or has no NAME.EXE beside the
// data files.
ProgramList read_program_list(const std::string& own_name);
// A list written with a modern editor: lines that are valid UTF-8 with
// characters beyond ASCII are taken as UTF-8 (► the separator, umlauts) and
// converted to CP437; code page 437 lines stay as they are.
void program_list_from_utf8(std::vector<std::string>& lines);
// The same for lines already read: lines[1..last_filled].
ProgramList parse_program_list(const std::vector<std::string>& lines, int last_filled, const std::string& own_name);

// The launcher's menu: Quit, a separator, then one item per offered
// program; offered gets their names in menu order.
std::string launcher_menu_items(const ProgramList& list, std::vector<std::string>& offered);

// Offers the listed programs in a menu at (row, col); own_name is the
// program's own short name. Returns only when no program was started.
void run_launcher(const std::string& own_name, int row, int col);
