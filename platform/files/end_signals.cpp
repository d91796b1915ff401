// The note of an ending signal, and the commands' signal handlers: remove
// the temporaries, tell why, die by the signal. The handlers use only
// async-signal-safe calls; their texts are made when they are installed.
#include "platform/files/end_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/bulk_files.h"

namespace {

volatile sig_atomic_t noted = 0;

constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kIgnored[] = {SIGXFSZ};

struct CommandSignals {
    bool installed = false;
    struct sigaction found[NSIG];  // the dispositions before install
    char text[NSIG][512];          // what the handler writes, "" nothing
    size_t length[NSIG];
};
CommandSignals command;

const char* cause_of(int sig) {
    switch (sig) {
    case SIGINT: return "Strg+C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return nullptr;
    }
}

void on_command_signal(int sig) {
    replace_remove_live_temps();
    if (command.length[sig] > 0) [[maybe_unused]]
        ssize_t n = write(2, command.text[sig], command.length[sig]);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // the signal, pending since raise, ends the process here
    _exit(128 + sig);
}

}  // namespace

void end_signal_note(int sig) { noted = sig; }

int end_signal_noted() { return noted; }

void end_signal_forget() { noted = 0; }

void end_signals_set(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : kHandled) sigaddset(&set, sig);
}

void command_signals_install(const std::string& message) {
    for (int sig : kHandled) {
        const char* cause = cause_of(sig);
        std::string text = cause ? "gedan: " + std::string(cause) + ": " + message + "\n" : "";
        if (text.size() >= sizeof command.text[sig]) text = text.substr(0, sizeof command.text[sig] - 2) + "\n";
        std::memcpy(command.text[sig], text.c_str(), text.size() + 1);
        command.length[sig] = text.size();
    }
    struct sigaction sa {};
    sa.sa_handler = on_command_signal;
    end_signals_set(sa.sa_mask);  // one handler at a time
    for (int sig : kHandled) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        if (!command.installed) command.found[sig] = before;
        if (before.sa_handler == SIG_IGN && !command.installed) continue;  // nohup, a background job
        if (command.installed && command.found[sig].sa_handler == SIG_IGN) continue;
        sigaction(sig, &sa, nullptr);
    }
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    for (int sig : kIgnored) sigaction(sig, &ign, command.installed ? nullptr : &command.found[sig]);
    command.installed = true;
}

void command_signals_remove() {
    if (!command.installed) return;
    for (int sig : kHandled) sigaction(sig, &command.found[sig], nullptr);
    for (int sig : kIgnored) sigaction(sig, &command.found[sig], nullptr);
    command.installed = false;
}
