// Rescue files: where a text goes that could not be saved where it
// belongs, so that nothing the user typed is lost. They lie in
// $XDG_STATE_HOME/gedan/ (else ~/.local/state/gedan/), one new file per
// rescue, never overwriting an older one.
#pragma once

#include <csignal>
#include <string>

// Writes bytes to a new rescue file named after name (a DOS name such as
// "AT.N3"; its last component is used) and the current time, synced, mode
// 0600, never over another file. When the rescue directory takes nothing,
// the last places are the user's home directory and then the system's
// temporary directory ("gedan-" before the name). Gives a DOS error number
// (the rescue directory's) when none took it; host_path is the file
// written (UTF-8).
int rescue_write(const std::string& name, const std::string& bytes, std::string& host_path);
// The directory the rescue files go to.
std::string rescue_dir();

// After a crash (SIGSEGV, SIGABRT ...) only plain system calls are safe. The
// crash handler writes the open work through these: open(2), write(2),
// fsync(2) and close(2) on paths and texts prepared beforehand in fixed
// arrays, and a report for standard error kept in one as well.

// The signals of a crash.
inline constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Holds the crash signals back for a scope: while what the handler reads changes.
struct CrashSignalsHeld {
    sigset_t old;
    CrashSignalsHeld();
    ~CrashSignalsHeld();
    CrashSignalsHeld(const CrashSignalsHeld&) = delete;
    CrashSignalsHeld& operator=(const CrashSignalsHeld&) = delete;
};

// Works out now where a crash's rescue files would go (the rescue
// directory, then the home and the temporary directory, as rescue_write
// tries them) and the local time's offset. Called again whenever work is
// opened, so the environment of the moment counts.
void crash_rescue_prepare();
// The procedure that writes all open work after a crash (the registry of
// open work sets it); crash_rescue_run calls it.
void crash_rescue_set(void (*rescue_all)());
// In the crash handler: the open work to rescue files (sig names the crash
// in the report), then crash_rescue_tell once the terminal is back.
void crash_rescue_run(int sig);
void crash_rescue_tell();

// For the writer of the open work, in the handler: a new rescue file for
// stem (UTF-8, e.g. "AT.NRT"; the time is added), mode 0600, never over
// another; -1 when no directory takes one.
int crash_rescue_open(const char* stem);
// Writes all of size bytes; false when that failed.
bool crash_write(int fd, const char* data, size_t size);
// A text line as rescue files hold it: without its trailing blanks (a
// blank line as one blank), then CR LF.
bool crash_write_line(int fd, const std::string& line);
// Whether a line holds more than blanks; whether two lines are the same
// but for trailing blanks.
bool crash_line_has_text(const std::string& line);
bool crash_same_line(const std::string& a, const std::string& b);
// Syncs and closes fd (-1: none was opened). Written and synced, the report
// names the file; otherwise the file goes and the report names document
// (UTF-8, e.g. "C:\AT.NRT") as lost.
void crash_rescue_close(int fd, bool written, const char* document);
