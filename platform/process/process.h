// Handing the process over to another program (the launcher), and lending
// the terminal to the user's own editor for a while.
#pragma once

#include <string>
#include <vector>

// Marks every descriptor above standard error close-on-exec, so a program
// started in place of this one inherits only the terminal.
void close_on_exec_all();

// Replaces this process with the file a DOS path names: the terminal is
// given back as it was found, every descriptor but the standard three is
// closed on exec, and the program gets argv[0] = name and no other argument;
// no shell sees the name. Returns only when that failed, with the DOS error
// number; the terminal is taken again at the next screen refresh.
int exec_program(const std::string& dos_path, const std::string& name);

// --- the user's editor ----------------------------------------------------------

// $VISUAL, else $EDITOR, else "vi" (an empty variable counts as unset), as
// words split at blanks and tabs: "code -w" is the program code with -w.
std::vector<std::string> user_editor_words();

// How the user's editor ran.
struct EditorRun {
    bool started = false;  // false: no program of that name could be started
    int status = -1;       // its exit status, -1 when a signal ended it
    int signal = 0;        // the signal that ended it, 0 none
};

// Runs words followed by the host file, found on PATH as execvp finds it
// (no shell), with the terminal lent to it as Ctrl+Z gives it back to the
// shell, and waits for its end; then the program takes the terminal again.
// The editor may stop itself (Ctrl+Z in it): this program then stops too and
// goes on with it. Keys typed into the editor never reach this program.
EditorRun run_user_editor(const std::vector<std::string>& words, const std::string& host_file);

// A new file of bytes, mode 0600, for the editor: in $XDG_RUNTIME_DIR, else
// the state directory, named "gedan-NAME-XXXXXX.txt" (the ending tells an
// editor it is text). Gives a DOS error number; host_path is the file made.
int private_file_write(const std::string& name, const std::string& bytes, std::string& host_path);
// The whole of a host file; a DOS error number.
int private_file_read(const std::string& host_path, std::string& bytes);
void private_file_remove(const std::string& host_path);
