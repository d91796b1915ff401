// The settings: printer layout, backup drive and owner name (GEDANKEN.DRK).
#pragma once

#include <cstdint>
#include <string>

struct Settings {
    int16_t page_length = 0;   // 0 or 50-90 lines per sheet
    int16_t top_margin = 0;    // 0-9
    int16_t left_margin = 0;   // 0-20
    int16_t blank_lines = 0;   // 0 or 1 spacer line
    std::string start_codes;   // control-code list sent before a printout
    std::string end_codes;     // and after it
    std::string backup_drive;  // "A".."Z"
    std::string owner_name;    // shown in the title line
};
extern Settings settings;

// mode 1 loads silently; 4 loads, shows and edits.
void run_settings_form(int mode);
