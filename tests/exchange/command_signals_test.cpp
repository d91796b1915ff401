// The commands on a signal that ends them: the temporary goes, the old
// target stays byte for byte, and the process ends by the signal itself
// (the shell sees 128 + n), with a German message naming the signal (every
// one the screen program ends on) and none for SIGPIPE; a file size limit (SIGXFSZ) is a full disk,
// told with status 1. Each case runs the command in a child process that the
// signal reaches while the command writes its new file.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "exchange/exchange_support.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/files/bulk_files.h"
#include "platform/temp_home.h"

namespace {

struct Ending {
    const char* name;
    int sig;
    const char* cause;  // as the message names it, nullptr for none
};

const Ending kEndings[] = {
    {"Sigint", SIGINT, "Strg+C"},       {"Sigterm", SIGTERM, "SIGTERM"},    {"Sighup", SIGHUP, "SIGHUP"},
    {"Sigquit", SIGQUIT, "SIGQUIT"},    {"Sigusr1", SIGUSR1, "SIGUSR1"},    {"Sigusr2", SIGUSR2, "SIGUSR2"},
    {"Sigalrm", SIGALRM, "SIGALRM"},    {"Sigxcpu", SIGXCPU, "SIGXCPU"},    {"Sigvtalrm", SIGVTALRM, "SIGVTALRM"},
    {"Sigpwr", SIGPWR, "SIGPWR"},       {"Sigrtmin", SIGRTMIN, "SIGRTMIN"}, {"Sigrtmin3", SIGRTMIN + 3, "SIGRTMIN+3"},
    {"Sigrtmax", SIGRTMAX, "SIGRTMAX"}, {"Sigpipe", SIGPIPE, nullptr},
};

struct ChildEnd {
    int signal = 0;   // the signal that ended it, 0 an exit
    int status = -1;  // its exit status
    std::string err;  // what it wrote on standard error
};

class CommandSignals : public TempHome, public ::testing::WithParamInterface<Ending> {
protected:
    std::string out_dir, target, import_file;
    std::string old_cards;

    void SetUp() override {
        TempHome::SetUp();
        out_dir = root + "/out";
        mkdir(out_dir.c_str(), 0700);
        target = out_dir + "/alles.json";
        put(target, "die Ausgabe von gestern");
        for (int i = 0; i < 300; ++i) old_cards += card_record("24.05.1993", {"Karte " + std::to_string(i)});
        put(home + "/GEDANKEN.TEL", old_cards);
        import_file = root + "/neu.txt";
        put(import_file, "eine neue Karte\n\nund noch eine\n");
    }
    // Runs command in a child; sig is raised at the nth write of a new file
    // (0: none), fsize limits the files it writes (0: no limit).
    ChildEnd in_child(const std::function<int()>& command, int sig, int nth, rlim_t fsize = 0) {
        const std::string err_path = root + "/stderr";
        pid_t child = fork();
        if (child == 0) {
            int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 2);
            rlimit no_core{0, 0};  // SIGQUIT and SIGXCPU would dump one
            setrlimit(RLIMIT_CORE, &no_core);
            if (fsize) {
                rlimit l{fsize, fsize};
                setrlimit(RLIMIT_FSIZE, &l);
            }
            if (sig) replace_inject_signal_at(ReplaceStep::write, nth, sig);
            _exit(command());
        }
        int status = 0;
        waitpid(child, &status, 0);
        ChildEnd end;
        if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
        if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
        end.err = get(err_path);
        return end;
    }
    static int export_json(const std::string& to) {
        std::FILE* out = std::fopen("/dev/null", "w");
        return run_export_command("json", to, out, stderr);
    }
    int import_cards() {
        std::FILE* out = std::fopen("/dev/null", "w");
        return run_card_import_command(import_file, false, out, stderr);
    }
    std::vector<std::string> temporaries(const std::string& dir) {
        std::vector<std::string> found;
        for (const std::string& n : listing(dir))
            if (is_replacement_temp_name(n)) found.push_back(n);
        return found;
    }
};

TEST_P(CommandSignals, TheExportLeavesNoTemporaryAndTheOldTarget) {
    const Ending& e = GetParam();
    ChildEnd end = in_child([&] { return export_json(target); }, e.sig, 1);
    EXPECT_EQ(end.signal, e.sig);
    EXPECT_EQ(get(target), "die Ausgabe von gestern");
    EXPECT_EQ(listing(out_dir), std::vector<std::string>{"alles.json"});
    EXPECT_EQ(end.err, e.cause ? "gedan: " + std::string(e.cause) + ": Der Export wurde abgebrochen; " + target +
                                     " ist unverändert.\n"
                               : "");
}

TEST_P(CommandSignals, TheImportLeavesNoTemporaryAndTheOldCardFile) {
    const Ending& e = GetParam();
    for (int nth : {1, 2}) {  // GEDANKEN.BAK's copy, then the card file's replacement
        ChildEnd end = in_child([&] { return import_cards(); }, e.sig, nth);
        EXPECT_EQ(end.signal, e.sig) << nth;
        EXPECT_EQ(get(home + "/GEDANKEN.TEL"), old_cards) << nth;
        EXPECT_EQ(temporaries(home), std::vector<std::string>{}) << nth;
        EXPECT_EQ(end.err, e.cause ? "gedan: " + std::string(e.cause) + ": Der Import wurde abgebrochen.\n" : "")
            << nth;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, CommandSignals, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

class FileSizeLimit : public CommandSignals {};

// SIGXFSZ would kill the command (status 153, a temporary left): ignored,
// the write fails and the disk is full.
TEST_F(FileSizeLimit, IsAFullDiskWithStatusOneAndTheOldFiles) {
    ChildEnd end = in_child([&] { return export_json(target); }, 0, 0, 20000);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.err, "gedan: " + target + ": Der Datenträger ist voll.\n");
    EXPECT_EQ(get(target), "die Ausgabe von gestern");
    EXPECT_EQ(listing(out_dir), std::vector<std::string>{"alles.json"});

    end = in_child([&] { return import_cards(); }, 0, 0, old_cards.size() + 100);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.status, 1);
    EXPECT_NE(end.err.find("Der Datenträger ist voll."), std::string::npos) << end.err;
    EXPECT_EQ(get(home + "/GEDANKEN.TEL"), old_cards);
    EXPECT_EQ(temporaries(home), std::vector<std::string>{});
}

}  // namespace
