// Program-wide state set up at start and read by every module.
#pragma once

#include <string>

struct ProgramState {
    std::string saved_dos_screen;   // the screen found at start
    std::string home_dir;           // "C:\", directory of every data file
    std::string help_file;          // home_dir + "Gedanken.bct"
    std::string program_path;       // home_dir + "GEDAN.EXE"
    bool mono_display = true;       // monochrome attribute set
    bool sound_enabled = false;     // signals audible
    double pause_unit = 0.18;       // seconds of the short pauses
    bool first_run = false;         // PAX.INI held no date
    std::string main_menu_items;    // the main menu bar definition
    int main_menu_index = 1;        // current item of the main menu bar
    std::string menu_result;        // text chosen on the bar, or the key that ended it
    bool first_menu_pass = false;   // the bar has been shown once
    std::string key_f1;             // F1 as a two-byte key text
};
extern ProgramState program;
