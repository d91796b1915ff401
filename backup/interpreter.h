// The command interpreter that backup and restore hand their command lines
// to: "cls", "echo TEXT", "copy SOURCE TARGET" and "dir PATH", with the
// output a German DOS console shows. Nothing here goes through a shell.
#pragma once

#include <string>

struct CommandOutcome {
    int error = 0;               // DOS error of the failure, 0 when none
    std::string failed_file;     // the file it concerns, as shown
    int files_copied = 0;        // by "copy"
    bool nothing_found = false;  // "copy" whose source named no file at all
    bool clears_screen = false;  // "cls"
};

// Carries out one command line; its output (CP437, CR LF line ends) is
// appended to output.
CommandOutcome interpret_command(const std::string& line, std::string& output);

// Carries out one command line on the console of the screen.
CommandOutcome run_command_line(const std::string& line);

// A byte count with German thousands dots ("1.213.952").
std::string grouped_number(long long n);
