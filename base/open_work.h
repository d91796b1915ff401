// What to save at an orderly end: the work that is open and not yet saved
// (the page editor's document, the card in the card view's editor, the
// chapter titles while the chapter menu is up). Whoever opens such work
// holds an OpenWorkGuard for as long as it is open; the guard names the
// procedure that saves it as leaving would.
//
// Every end runs the same registry:
// - A hang-up, SIGTERM or another ending signal, and a terminal that is
//   gone, make the key reader throw ProgramEnding (ui/toolkit/toolkit.h)
//   once (and notes it here, open_work_note_ending); an unexpected
//   exception unwinds the same way. While the program
//   unwinds, the first guard destroyed saves all open work, newest first (so
//   the editor's page goes back into its document before the document's
//   owner saves it), while every piece of it still lives.
//   (An exception other than ProgramEnding saves only when
//   save_open_work_on_failure is on.)
// - The program's top-level run (frame/) then calls save_open_work, which
//   saves what is still registered and gives the rescue files of all of it;
//   the normal end calls it too, and finds nothing open.
//
// A save procedure:
// - saves the work in its file as leaving would, or, when that fails,
//   writes it to a rescue file (platform/files/rescue.h) and gives that file's host
//   path; it gives "" when the work was saved or there was nothing to save;
// - runs once at most: its entry is taken out of the registry first;
// - never waits for the user: meanwhile every key read answers Esc at once
//   (the key reader asks open_work_saving), so an error box it shows closes
//   by itself;
// - must not throw; an exception from it is dropped, the next one still runs.
// More ends (signals) need nothing here: the terminal backend turns each into
// a closed terminal, which takes the path above. A further fallback place
// for rescue files belongs to the save procedures' rescue_write.
//
// A crash (SIGSEGV, SIGABRT ...) cannot run the save procedures. Work that
// gives a CrashWriter too is written by it to a rescue file from the crash
// handler (platform/files/rescue.h), and named on standard error; work that
// cannot be written there is named as lost.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Saves one piece of open work; gives the rescue file's host path or "".
using SaveOpenWork = std::function<std::string()>;

// What a crash can still write of a piece of work: write(work, fd) puts its
// text as it stands into fd with crash_write alone (no allocation, no lock,
// nothing that may throw); with fd -1 it only tells whether there is
// anything to rescue (changed text).
struct CrashWriter {
    bool (*write)(const void* work, int fd) = nullptr;
    const void* work = nullptr;
};

// Registers work for as long as it lives. Destroyed normally (the work was
// saved or dropped the usual way) it only leaves the registry; destroyed
// while an exception unwinds the program, it first saves all open work.
class OpenWorkGuard {
public:
    explicit OpenWorkGuard(SaveOpenWork save);
    // With a crash writer: the rescue file is named after rescue_name's last
    // component (as rescue_write names it), and document is what a crash
    // report calls the work ("C:\AT.NRT").
    OpenWorkGuard(SaveOpenWork save, const std::string& rescue_name, const std::string& document, CrashWriter crash);
    ~OpenWorkGuard();
    OpenWorkGuard(const OpenWorkGuard&) = delete;
    OpenWorkGuard& operator=(const OpenWorkGuard&) = delete;

private:
    size_t id_;       // the registry's entry
    int exceptions_;  // exceptions in flight when it was made
};

// Whether an exception other than ProgramEnding saves the open work while it
// unwinds. The program's top-level run turns it on, so an unexpected failure
// loses no typed text; off (as at first) a module that a test drives alone
// and stops by running out of scripted keys leaves its files as they were.
void save_open_work_on_failure(bool on);

// Whether the saves of the open work run: every key read then answers Esc.
bool open_work_saving();
// The key reader found the terminal gone (true) or was opened anew (false):
// a guard destroyed while the program unwinds then saves all open work.
void open_work_note_ending(bool ending);

// Saves all open work that is still registered, newest first, and gives the
// host paths of every rescue file written since the last call (also those of
// the saves made while unwinding), oldest save first. Empty when everything
// was saved in place or nothing was open.
std::vector<std::string> save_open_work();

// A save procedure that could put its work nowhere, not even into a rescue
// file, names it here (a DOS name such as "C:\AT.N3"), so that the end can
// say on standard error what was lost.
void open_work_lost(const std::string& document);
// The rescue file's host path; when there is none, the document is noted as lost.
std::string rescued_or_lost(const std::string& document, const std::string& rescue_path);
// The work lost since the last call, oldest first.
std::vector<std::string> lost_open_work();

// How many pieces of work are open (for tests).
size_t open_work_count();
