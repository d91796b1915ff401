// The start-up settings of the program that every layer above reads: where
// the data files are, the display and sound choices, the pause length. Set
// up once at start (frame/start.cpp) and changed only by the screen set-up
// and the sound switch.
#pragma once

#include <string>

struct ProgramState {
    std::string home_dir;        // "C:\", directory of every data file
    std::string help_file;       // home_dir + "Gedanken.bct"
    std::string program_path;    // home_dir + "GEDAN.EXE"
    bool mono_display = true;    // monochrome attribute set, as shown
    bool mono_answer = true;     // the display answer as given and stored (NO_COLOR shows mono whatever it is)
    bool sound_enabled = false;  // signals audible
    double pause_unit = 0.18;    // seconds of the short pauses
};
extern ProgramState program;
