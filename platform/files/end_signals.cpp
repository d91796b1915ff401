// The note of an ending signal, and the commands' signal handlers: remove
// the temporaries, tell why, die by the signal. The handlers use only
// async-signal-safe calls; their texts are made when they are installed.
#include "platform/files/end_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/files/bulk_files.h"

namespace {

volatile sig_atomic_t noted = 0;

// The real-time signals (SIGRTMIN to SIGRTMAX) follow at run time.
constexpr int kFixedEndSignals[] = {SIGHUP,    SIGTERM, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGVTALRM, SIGPROF, SIGXCPU, SIGSTKFLT, SIGPWR,  SIGIO};
constexpr int kIgnored[] = {SIGXFSZ};

// Plain arrays without destructors: exit() leaves them as they are.
struct EndSignalList {
    volatile sig_atomic_t filled;
    int count;
    int list[NSIG];
    bool is_end[NSIG];
};
EndSignalList end_list;

void fill_end_list() {
    if (end_list.filled) return;
    int n = 0;
    for (int sig : kFixedEndSignals) end_list.list[n++] = sig;
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && n < NSIG; ++sig) end_list.list[n++] = sig;
    for (int i = 0; i < n; ++i) end_list.is_end[end_list.list[i]] = true;
    end_list.count = n;
    end_list.filled = 1;
}

// The commands' signals: the ending ones and SIGPIPE.
template <typename F>
void for_handled(F f) {
    int count = 0;
    const int* list = end_signals(count);
    for (int i = 0; i < count; ++i) f(list[i]);
    f(SIGPIPE);
}

struct CommandSignals {
    bool installed = false;
    struct sigaction found[NSIG];  // the dispositions before install
    char text[NSIG][512];          // what the handler writes, "" nothing
    size_t length[NSIG];
};
CommandSignals command;

// What the message calls the signal; "" for SIGPIPE, which stops quietly.
std::string cause_of(int sig) {
    switch (sig) {
    case SIGPIPE: return "";
    case SIGINT: return "Strg+C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    case SIGALRM: return "SIGALRM";
    case SIGVTALRM: return "SIGVTALRM";
    case SIGPROF: return "SIGPROF";
    case SIGXCPU: return "SIGXCPU";
    case SIGSTKFLT: return "SIGSTKFLT";
    case SIGPWR: return "SIGPWR";
    case SIGIO: return "SIGIO";
    default: break;
    }
    if (sig == SIGRTMIN) return "SIGRTMIN";
    if (sig == SIGRTMAX) return "SIGRTMAX";
    if (sig > SIGRTMIN && sig < SIGRTMAX) return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    return "Signal " + std::to_string(sig);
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

const int* end_signals(int& count) {
    fill_end_list();
    count = end_list.count;
    return end_list.list;
}

bool is_end_signal(int sig) { return sig > 0 && sig < NSIG && end_list.is_end[sig]; }

void end_signal_note(int sig) { noted = sig; }

int end_signal_noted() { return noted; }

void end_signal_forget() { noted = 0; }

void end_signals_set(sigset_t& set) {
    sigemptyset(&set);
    for_handled([&](int sig) { sigaddset(&set, sig); });
}

void command_signals_install(const std::string& message) {
    for_handled([&](int sig) {
        const std::string cause = cause_of(sig);
        std::string text = cause.empty() ? "" : "gedan: " + cause + ": " + message + "\n";
        if (text.size() >= sizeof command.text[sig]) text = text.substr(0, sizeof command.text[sig] - 2) + "\n";
        std::memcpy(command.text[sig], text.c_str(), text.size() + 1);
        command.length[sig] = text.size();
    });
    struct sigaction sa {};
    sa.sa_handler = on_command_signal;
    end_signals_set(sa.sa_mask);  // one handler at a time
    for_handled([&](int sig) {
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        if (!command.installed) command.found[sig] = before;
        if (before.sa_handler == SIG_IGN && !command.installed) return;  // nohup, a background job
        if (command.installed && command.found[sig].sa_handler == SIG_IGN) return;
        sigaction(sig, &sa, nullptr);
    });
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    for (int sig : kIgnored) sigaction(sig, &ign, command.installed ? nullptr : &command.found[sig]);
    command.installed = true;
}

void command_signals_remove() {
    if (!command.installed) return;
    for_handled([](int sig) { sigaction(sig, &command.found[sig], nullptr); });
    for (int sig : kIgnored) sigaction(sig, &command.found[sig], nullptr);
    command.installed = false;
}
