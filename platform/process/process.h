// Handing the process over to another program (the launcher).
#pragma once

#include <string>

// Marks every descriptor above standard error close-on-exec, so a program
// started in place of this one inherits only the terminal.
void close_on_exec_all();

// Replaces this process with the file a DOS path names: the terminal is
// given back as it was found, every descriptor but the standard three is
// closed on exec, and the program gets argv[0] = name and no other argument;
// no shell sees the name. Returns only when that failed, with the DOS error
// number; the terminal is taken again at the next screen refresh.
int exec_program(const std::string& dos_path, const std::string& name);
