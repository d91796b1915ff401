// The " FEHLER " box: how the user is told of a failure that an operation
// recorded (base/errors.h).
#pragma once

#include <cstdint>
#include <string>

// Shows the box for a code in the red scheme until the user leaves it;
// nothing for 0. File errors name errors.current_file_name.
void show_error_box(int16_t code);

// The box for a failed operation on a file: names the file (as the box
// shows it, upper-cased) and shows the box; nothing at all for 0. Every
// place that tells the user of a file it could not read or write calls this.
void report_file_error(const std::string& file, int16_t code);

// The box for a save that failed again, after the text went to a rescue
// file: the file, the error, and where the text is now (a host path).
void report_rescued_text(const std::string& file, int16_t code, const std::string& rescue_path);

// The box for a text that neither its file nor a rescue file took: the
// file, the save's error (none for 0) and the rescue's own error.
void report_unrescued_text(const std::string& file, int16_t save_error, int16_t rescue_error);

// The title of the question and the box for a file changed from outside.
std::string changed_file_title();
// The box for a file another program changed while the program held its
// text: the file stays as changed, the text went to the rescue file (none:
// nothing of the user's had to go anywhere).
void report_changed_file(const std::string& file, const std::string& rescue_path);
