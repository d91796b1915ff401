// The signals that end the program, and what happens on them where no
// screen is open.
//
// The screen program's terminal backend notes an ending signal and the
// program ends in order at its next key; a wait that can last (the
// printer's) asks end_signal_noted and gives up, so that nothing holds that
// end up.
//
// The commands (--export, --import-karten, --suche) have no screen. On
// every signal the screen program ends on, and on SIGPIPE, they remove the
// temporary file being written, tell their message on standard error (not
// for SIGPIPE: the reader is gone, as `gedan --export md | head` makes it)
// and end by the signal itself, so that the shell sees 128 + its number and
// a script's loop stops. SIGXFSZ is ignored: a write beyond the file size
// limit fails, and the command says "Der Datenträger ist voll.".
//
// Handlers may still run while the process exits (static objects already
// destroyed), so everything they read here lies in fixed arrays, filled
// once before the first handler is installed.
#pragma once

#include <pthread.h>

#include <csignal>
#include <string>

// The signals that end the screen program in order: SIGHUP, SIGTERM,
// SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
// SIGSTKFLT, SIGPWR, SIGIO and the real-time signals. count is set to how
// many; the array is never destroyed.
const int* end_signals(int& count);
// Async-signal-safe once end_signals has been called.
bool is_end_signal(int sig);

// Async-signal-safe: an ending signal came.
void end_signal_note(int sig);
// The ending signal noted, 0 none.
int end_signal_noted();
// Forgets it (tests).
void end_signal_forget();

// The command's handlers; message (UTF-8) says what was stopped
// ("Der Export wurde abgebrochen."). A signal found ignored stays ignored.
void command_signals_install(const std::string& message);
// The handlers found before (tests).
void command_signals_remove();

// The signals the commands' handlers act on, for holding them back while
// the list of temporaries being written changes.
void end_signals_set(sigset_t& set);

// Holds the ending signals back for a scope: while the list of temporaries
// changes, or while a file has a temporary's name on its way to another.
struct EndSignalsHeld {
    sigset_t old;
    EndSignalsHeld() {
        sigset_t set;
        end_signals_set(set);
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    ~EndSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
    EndSignalsHeld(const EndSignalsHeld&) = delete;
    EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
};
