// The top of the program: start-up and end with the state files PAX.INI and
// GEDAN.PKS (start.cpp), the main menu loop with its dispatch (main_loop.cpp)
// and the entries of the modules it calls (entries.cpp). Nothing below this
// layer includes it.
#pragma once

#include <string>
#include <vector>

#include "exchange/search_all.h"
#include "print/profile.h"
#include "ui/pick_list.h"

// What the top of the program keeps from start-up through the main loop to the end.
struct MainLoopState {
    std::string saved_dos_screen;  // the screen found at start, put back at the end
    bool first_run = false;        // PAX.INI held no date
    std::string main_menu_items;   // the main menu bar definition (empty until the main loop)
    int main_menu_index = 1;       // current item of the main menu bar
    int main_menu_width = 74;      // width of the bar; the bar may widen it
    std::string menu_result;       // text chosen on the bar, or the key that ended it
    bool first_menu_pass = false;  // the bar has been shown once
    std::string key_f1;            // F1 as a two-byte key text
};
extern MainLoopState main_loop;

// --- start-up and end (start.cpp) --------------------------------------------

// Runs the whole program for a command line (argv[0] is the program) and
// gives the exit status. main() only calls this; tests call it with the
// headless backend. A closed terminal or an ending signal (ProgramEnding)
// is caught here and ends in order, with status 0.
int run_program(int argc, char** argv);
// The end after an unexpected exception that left run_program: the open
// work was saved while it unwound; the user's screen comes back, and
// standard error says what happened and where rescued text went. Gives the
// exit status, 1. Only main()'s catch-all calls it.
int end_after_failure(const char* what);

// True when an argument after argv[0] that is not an option ("--...") or an
// option's operand holds an "m" or "M".
bool memo_only_requested(const std::vector<std::string>& args);

// Reads PAX.INI into mono_display, sound_enabled and first_run.
void load_state_files();
// Writes GEDAN.PKS, then PAX.INI, and clears first_run.
void save_state_files();
// The lines written to PAX.INI (1-4, element 0 unused) and GEDAN.PKS (0-9).
std::vector<std::string> pax_ini_lines();
std::vector<std::string> pks_lines();

// Sets up the program-wide state of a start (home_dir, help_file, ...).
void init_program_state();

// --- the main loop (main_loop.cpp) -----------------------------------------------

// One pass of the main loop: the bar, help on F1, the dispatch. Returns
// false once the program is to end (Quit or Esc).
bool main_loop_pass();
// Acts on menu_result; false for "Quit".
bool dispatch_menu_result();
// The main menu bar at its place, with these extra exit keys.
void run_main_menu_bar(const std::string& exit_keys);

// --- the module entries (entries.cpp) ---------------------------------------------

// The memo launcher: mode 0 at start-up, -1 from the menu.
void run_memo(int mode);
// The notebook's entry from the main menu.
void run_notebook_entry();
// The question before the launcher, then the launcher itself.
void run_pax_step();
// The settings form from the main menu, then the display question again.
void run_settings_item();

// The card file's entry: its profile, the grey colours, the card view (on
// a start card, from 1, instead of the remembered one).
void run_card_file_entry(int32_t start_card = 0);
// The memo in menu mode, without the bar (for a place the search found).
void run_memo_at_search();
// A chapter straight in the page editor on a page, line and column (from 0),
// with the notebook's colours and profile.
void run_chapter_entry(int chapter, int page, int line, int column);
// The print parameters built on each entry of the card file, the memo and the notebook.
OutputProfile card_file_profile();
OutputProfile memo_profile(int mode);
OutputProfile notebook_profile();

// --- the search over everything (search_everywhere.cpp) ----------------------------

// F3 or Ctrl+F: the term in the box "Überall suchen:" (the last one offered),
// then the places as a list; Enter opens one in its module and comes back to
// the list on the same line, Esc leaves.
void run_search_everywhere();
// The list's name of a place: "Karte 17  So: 03.01.2027", "Memo, Zeile 3",
// "Kap. 3 »Reisen«, S. 7, Z. 4".
std::string search_place_label(const SearchPlace& place);
// The list's line of a place, at most width characters: the label, then the
// text around the part found, which is marked.
PickLine search_place_line(const SearchPlace& place, const SearchTerm& term, size_t width);
