// The settings form's fields and the pure steps of run_settings_form: turning
// the eight field texts into Settings and finding the values to correct.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"
#include "ui/save_failure.h"

inline constexpr int kSettingsFields = 8;

// The form's table, fields 1..8 (element 0 unused), values empty.
struct SettingsFields {
    std::vector<std::string> labels;  // captions, CP437
    std::vector<std::string> masks;   // field editor masks; their length is the width
    std::vector<std::string> values;  // the field texts, also the lines of GEDANKEN.DRK
    std::vector<std::string> help;    // one help line per field
    std::vector<int> rows;            // form row of each field
};
SettingsFields settings_fields();

// Settings from the texts of fields 1..8 (missing fields count as empty).
Settings settings_from_texts(const std::vector<std::string>& values);

// What the check found: the field to edit again (0 none) and how many
// values were wrong (each gets the error signal).
struct SettingsCheck {
    int revisit = 0;
    int faults = 0;
};
// A page length outside 0 and 50-90 or a left margin above 20 turns its
// field text into "?"; a backup drive that is no letter A-Z becomes "A" in s
// while its field text stays as typed.
SettingsCheck check_settings(Settings& s, std::vector<std::string>& values);

// One use of the form: its fields, the viewer's texts (file, help topic,
// title) and numbers (position, first field, mode, help line place).
struct SettingsForm {
    SettingsFields fields;
    std::vector<std::string> texts;
    std::vector<int> cfg;
    std::vector<std::string> as_loaded;  // the texts the file held, to tell a change
    bool loaded = false;                 // as_loaded is read
    SaveFailures save_failures;          // failed saves of changed texts so far
};
SettingsForm settings_form(int mode);
// Runs the form viewer once and sets settings from the texts. True when a
// value was wrong and the form must come back (then on that field, without
// reloading the file). A failed save of changed texts follows the save
// rule (ui/save_failure.h): the form comes back until they are in a rescue
// file or given up; unchanged texts are only told.
bool settings_form_round(SettingsForm& form);
