// Start-up, state files, main loop.
#include "frame/frame.h"

int run_program(int, char**) { return 0; }
bool memo_only_requested(const std::vector<std::string>&) { return false; }
void load_state_files() {}
void save_state_files() {}
std::vector<std::string> pax_ini_lines() { return {}; }
std::vector<std::string> pks_lines() { return {}; }
void run_memo(int) {}
void run_notebook_entry() {}
void run_pax_step() {}
OutputProfile memo_profile(int) { return {}; }
OutputProfile notebook_profile() { return {}; }
void init_program_state() {}
bool main_loop_pass() { return false; }
bool dispatch_menu_result() { return false; }
