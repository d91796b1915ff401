// The zsh completion as a user meets it: an interactive zsh on a terminal,
// compinit run as a .zshrc does, Tab pressed after what was typed. Each
// case gets a fresh shell, and no case may leave an error line on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tmux_support.h"

namespace {

class ZshCompletionE2E : public TmuxTest {
protected:
    void SetUp() override {
        TmuxTest::SetUp();
        if (run_command({"/bin/sh", "-c", "command -v zsh"}).status != 0) GTEST_SKIP() << "zsh is not installed";
        dir_ = home() + "/../dateien";
        zdot_ = home() + "/../zdot";
        std::filesystem::create_directories(dir_);
        std::filesystem::create_directories(zdot_);
        std::ofstream(dir_ + "/fluss.txt") << "Ein Absatz.\n";
        std::ofstream(dir_ + "/karten.csv") << "";
        std::ofstream(zdot_ + "/.zshrc") << "fpath=(" << GEDAN_SOURCE_DIR << "/doc/completion $fpath)\n"
                                         << "autoload -Uz compinit && compinit -u -D\n"
                                         << "PS1='%% '\n"
                                         << "cd '" << dir_ << "'\n";
    }

    // The screen after typing the text and pressing Tab in a new zsh, once
    // the expected text shows on it.
    std::string completed(const std::string& typed, const std::string& expected) {
        TmuxOptions o;
        o.env = {{"ZDOTDIR", zdot_}, {"HOME", zdot_}};
        o.args = {"-i"};
        start("zsh", o);
        EXPECT_TRUE(wait_for("%")) << screen();  // tmux drops the blank after it
        text(typed);
        keys({"Tab"});
        EXPECT_TRUE(wait_for(expected)) << typed << "\n" << screen();
        return screen();
    }

    std::string dir_, zdot_;
};

TEST_F(ZshCompletionE2E, OptionsMemoFormatsAndFilesWithoutAnError) {
    const struct {
        std::string typed;
        std::vector<std::string> shown;
    } cases[] = {
        {"gedan --", {"--suche", "--export", "--import-karten", "--help", "--version", "die Versionsnummer"}},
        {"gedan /", {"% gedan /m"}},
        {"gedan --export ", {"csv", "json", "md"}},
        {"gedan --import-karten --fliesstext f", {"% gedan --import-karten --fliesstext fluss.txt"}},
        {"gedan --import-karten --", {"--fliesstext", "--rueckgaengig"}},
        {"gedan --suche haus ", {"% gedan --suche haus --alles"}},
    };
    for (const auto& c : cases) {
        std::string shown = completed(c.typed, c.shown.front());
        for (const std::string& s : c.shown) EXPECT_NE(shown.find(s), std::string::npos) << c.typed << "\n" << shown;
        for (const char* error : {"parse error", "command not found", "_arguments:", "(eval)"})
            EXPECT_EQ(shown.find(error), std::string::npos) << c.typed << "\n" << shown;
    }
}

// What cannot follow is not offered: Tab adds and lists nothing, so the X
// typed after it stands right after what was there, alone on the screen.
TEST_F(ZshCompletionE2E, NothingThatCannotFollow) {
    for (const char* typed : {"gedan --suche haus --alles --", "gedan --import-karten --rueckgaengig --",
                              "gedan --import-karten --fliesstext --spalten Ort --"}) {
        completed(typed, typed);
        text("X");
        ASSERT_TRUE(wait_for(std::string(typed) + "X")) << typed << "\n" << screen();
        std::string shown = screen();
        EXPECT_EQ(shown.substr(0, shown.find_last_not_of('\n') + 1), "% " + std::string(typed) + "X") << shown;
    }
}

}  // namespace
