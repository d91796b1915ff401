// Error reporting: DOS error numbers and their German texts. Operations record
// a number and return; callers decide whether to show it (ui/error_box.h shows
// the " FEHLER " box).
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/dos_error.h"

struct ErrorState {
    int16_t last_error_code = 0;    // most callers' error variable
    std::string error_message;      // text of the error described last
    std::string current_file_name;  // file the box names for file errors
};
extern ErrorState errors;

// The German text of an error number.
std::string error_text(int number);
// The command line's words for a failure (UTF-8), one text a fault across
// the commands: "Der Datenträger ist voll." The screen program keeps
// error_text's.
std::string command_error_text(int number);
// A file or directory the command read or wrote, with its failure:
// "ordner ist ein Verzeichnis.", "karten.csv: Der Datenträger ist voll."
std::string command_file_error(const std::string& utf8_path, int number);
// Standard output that could not be written ("Die Ausgabe: ...").
std::string command_output_error(int number);
// True for the numbers whose box also names current_file_name.
bool is_file_error(int number);
// Records a failure: code = number, error_message = its text.
void describe_error(int16_t& code, int number);
// Ends the handling of a failure. It does nothing here: failures are returned
// error numbers, so no error state is left to end (see errors.cpp).
void end_error_handling();
// The text the box shows for a code (file name, empty line, message for file errors).
std::string error_box_text(int16_t code);
