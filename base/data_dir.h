// The data directory taken by a program that writes into it: the screen
// program, the memo alone and the import. Usable, locked for this process
// alone (until it ends, or data_dir_unlock), and swept of what an
// interrupted save left.
#pragma once

#include <string>

#include "platform/files/bulk_files.h"

// False with the German reason (UTF-8, without the program's name) when the
// directory cannot be used or another gedan holds it. Call after dos_init.
bool take_data_dir(std::string& reason);

// The program's own files (the cards, their index, backup and import stamp,
// the memo, the notebook's chapters, the state and settings files, the
// lock) in the data directory and on every drive in use, which no export
// replaces (ReplaceOptions::protect, dos_replace_user_file).
ProtectedFiles own_data_files();
