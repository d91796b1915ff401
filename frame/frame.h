// The program frame: start-up, the state files PAX.INI and GEDAN.PKS, the
// main menu loop with its dispatch, and the orderly end.
#pragma once

#include <string>
#include <vector>

#include "print/profile.h"

// Runs the whole program for a command line (argv[0] is the program) and
// gives the exit status. main() only calls this; tests call it with the
// headless backend.
int run_program(int argc, char** argv);

// True when the command line (the arguments after argv[0], upper-cased)
// holds an "M" anywhere.
bool memo_only_requested(const std::vector<std::string>& args);

// Reads PAX.INI into mono_display, sound_enabled and first_run.
void load_state_files();
// Writes GEDAN.PKS, then PAX.INI, and clears first_run.
void save_state_files();
// The lines written to PAX.INI (1-4, element 0 unused) and GEDAN.PKS (0-9).
std::vector<std::string> pax_ini_lines();
std::vector<std::string> pks_lines();

// The memo launcher: mode 0 at start-up, -1 from the menu.
void run_memo(int mode);
// The notebook's entry from the main menu.
void run_notebook_entry();
// The question before the launcher, then the launcher itself.
void run_pax_step();

// The print parameters built on each entry of the memo and the notebook.
OutputProfile memo_profile(int mode);
OutputProfile notebook_profile();

// Sets up the program-wide state of a start (home_dir, help_file, ...).
void init_program_state();
// One pass of the main loop: the bar, help on F1, the dispatch. Returns
// false once the program is to end (Quit or Esc).
bool main_loop_pass();
// Acts on menu_result; false for "Quit".
bool dispatch_menu_result();
