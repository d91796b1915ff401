// The data directory taken by a program that writes into it: the screen
// program, the memo alone and the import. Usable, locked for this process
// alone (until it ends, or data_dir_unlock), and swept of what an
// interrupted save left.
#pragma once

#include <string>

// False with the German reason (UTF-8, without the program's name) when the
// directory cannot be used or another gedan holds it. Call after dos_init.
bool take_data_dir(std::string& reason);
