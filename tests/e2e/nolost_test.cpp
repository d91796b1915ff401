// Nothing lost where nothing can be written, on the real binary under tmux:
// a file-size limit that stops the save and every rescue place, then Esc
// and its question, or a hang-up; a new card on a full disk; and a chapter
// another program changes while it is open.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "cards/card_record.h"
#include "tmux_support.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NoLostE2E : public TmuxTest {
protected:
    std::string notes() const { return home() + "/../notes"; }
    std::string state() const { return home() + "/../state"; }

    void SetUp() override {
        TmuxTest::SetUp();
        std::filesystem::create_directories(notes());
        write_file("PAX.INI", " 0\r\n01-02-1994\r\n 0\r\n");  // no first-start question
    }

    // gedan under a shell that notes its exit status and standard error
    // (through a pipe, which no file-size limit cuts); prefix runs before it
    // (prlimit). Home and temporary directory lie in the test's tree, so
    // that no rescue file reaches the real ones.
    void start_noted(std::vector<std::string> prefix = {}) {
        TmuxOptions o;
        o.args = {"-c",
                  "mkfifo \"$N/err\"; cat \"$N/err\" >\"$N/stderr\" & \"$@\" 2>\"$N/err\"; s=$?; wait; "
                  "echo $s >\"$N/status\"",
                  "sh"};
        o.args.insert(o.args.end(), prefix.begin(), prefix.end());
        o.args.push_back(GEDAN_BINARY);
        std::filesystem::create_directories(home() + "/../user");
        std::filesystem::create_directories(home() + "/../tmp");
        o.env = {
            {"N", notes()}, {"XDG_STATE_HOME", state()}, {"HOME", home() + "/../user"}, {"TMPDIR", home() + "/../tmp"}};
        start("sh", o);
    }
    int gedan_pid() {
        for (int waited = 0; waited < 5000; waited += 25) {
            std::string out = run_command({"pgrep", "-P", std::to_string(pid()), "gedan"}).output;
            if (!out.empty()) return std::atoi(out.c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return -1;
    }
    std::string noted_status(int timeout_ms = 5000) {
        for (int waited = 0; waited <= timeout_ms; waited += 25) {
            std::string s = slurp(notes() + "/status");
            if (!s.empty()) return s.substr(0, s.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return "";
    }
    // Every rescue place, with the files in it.
    std::vector<std::string> rescue_files() {
        std::vector<std::string> found;
        for (const std::string& dir : {state() + "/gedan", home() + "/../user", home() + "/../tmp"}) {
            if (!std::filesystem::exists(dir)) continue;
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.is_regular_file()) found.push_back(e.path().string());
        }
        return found;
    }
    void open_chapter_three() {
        leave_card_view();
        ASSERT_TRUE(wait_for("Notizbuch")) << screen();
        text("n");
        ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
        text("3");
        ASSERT_TRUE(wait_for("/ 1 / 18")) << screen();
    }
    // Under a limit of 64 bytes neither the chapter nor a rescue file takes
    // the text: two failures are told, the second with the rescue's error,
    // and then the question.
    void reach_the_question() {
        write_file("AT.N3", "alt\r\n");
        start_noted({"prlimit", "--fsize=64", "--"});
        open_chapter_three();
        text("Eine Zeile, die weit mehr als vierundsechzig Bytes lang ist, damit nichts sie nimmt");
        keys({"Escape"});
        ASSERT_TRUE(wait_for("Die Diskette ist voll!")) << screen();
        keys({"Escape"});
        ASSERT_TRUE(wait_gone("FEHLER")) << screen();
        keys({"Escape"});
        ASSERT_TRUE(wait_for("Auch eine Rettungsdatei ging nicht:")) << screen();
        EXPECT_TRUE(wait_for("Die Diskette ist voll!")) << screen();
        keys({"Escape"});
        ASSERT_TRUE(wait_for("Text verwerfen (Textverlust)")) << screen();
    }
};

TEST_F(NoLostE2E, NothingWritableThenEscAsksAndTheSecondAnswerLeavesTheOldFile) {
    reach_the_question();
    EXPECT_TRUE(wait_for("Weiter bearbeiten")) << screen();
    text("w");
    ASSERT_TRUE(wait_gone("Weiter bearbeiten")) << screen();
    EXPECT_TRUE(wait_for("/ 1 / 18")) << "the first answer goes on editing\n" << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Auch eine Rettungsdatei ging nicht:")) << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Text verwerfen (Textverlust)")) << screen();
    text("v");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << "back in the chapter menu\n" << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
    keys({"Escape"});
    EXPECT_EQ(noted_status(), "0") << screen();
    EXPECT_EQ(read_file("AT.N3"), "alt\r\n");
}

// A hang-up in the same state: nobody can answer, and no place takes the
// text; standard error names what was lost and the status says so.
TEST_F(NoLostE2E, AHangUpWhenNothingIsWritableNamesTheLostTextOnStandardError) {
    reach_the_question();
    int pid = gedan_pid();
    ASSERT_GT(pid, 0);
    kill(pid, SIGHUP);
    EXPECT_EQ(noted_status(), "1") << screen();
    std::string err = slurp(notes() + "/stderr");
    EXPECT_NE(err.find("Text verloren"), std::string::npos) << err;
    EXPECT_NE(err.find("AT.N3"), std::string::npos) << err;
    EXPECT_EQ(read_file("AT.N3"), "alt\r\n");
}

// A new card whose record does not fit under the limit leaves the card file
// exactly as long as it was; the card comes back into the editor, and after
// the second failure it goes to a rescue file.
TEST_F(NoLostE2E, ANewCardOnAFullDiskLeavesTheCardFileAsLong) {
    const std::string two = card_record("01.01.1994", {"eins"}) + card_record("02.01.1994", {"zwei"});
    write_file("GEDANKEN.TEL", two);
    start_noted({"prlimit", "--fsize=" + std::to_string(two.size() + 100), "--"});
    ASSERT_TRUE(wait_for("(1/2)")) << screen();
    text("N");
    ASSERT_TRUE(wait_for("Neuer Gedankenbox")) << screen();
    text("Die neue Karte");
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Die Diskette ist voll!")) << screen();
    EXPECT_EQ(read_file("GEDANKEN.TEL").size(), two.size());
    EXPECT_EQ(read_file("GEDANKEN.TEL"), two);
    keys({"Escape"});
    ASSERT_TRUE(wait_gone("FEHLER")) << screen();
    EXPECT_TRUE(wait_for("Die neue Karte")) << "the card in the editor again\n" << screen();
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Der Text steht jetzt in:")) << screen();
    keys({"Escape"});
    EXPECT_EQ(read_file("GEDANKEN.TEL"), two);
}

// AT.N3 written by another program while it is open: Esc asks, and either
// answer keeps both texts, the other one in a rescue file.
TEST_F(NoLostE2E, AChapterChangedOnDiskWhileOpenAsksAndLosesNeitherText) {
    struct Case {
        const char* answer;
        std::string in_file, in_rescue;
    };
    const Case cases[] = {
        {"b", "von draussen\r\n", "neu alt\r\n"},
        {"d", "neu alt\r\n", "von draussen\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove_all(state());
        write_file("AT.N3", "alt\r\n");
        start_noted();
        open_chapter_three();
        text("neu ");
        std::ofstream(home() + "/AT.N3", std::ios::binary) << "von draussen\r\n";
        keys({"Escape"});
        ASSERT_TRUE(wait_for("ACHTUNG: Datei inzwischen geändert")) << screen();
        EXPECT_TRUE(wait_for("Beide behalten (Text in Rettungsdatei)")) << screen();
        EXPECT_TRUE(wait_for("Datei überschreiben")) << screen();
        text(c.answer);
        if (std::string(c.answer) == "b") {
            ASSERT_TRUE(wait_for("Ihr Text steht jetzt in:")) << screen();
            keys({"Escape"});
        }
        ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
        EXPECT_EQ(read_file("AT.N3"), c.in_file);
        std::vector<std::string> rescued = rescue_files();
        ASSERT_EQ(rescued.size(), 1u);
        EXPECT_EQ(slurp(rescued[0]), c.in_rescue);
        keys({"Escape"});
        ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
        keys({"Escape"});
        EXPECT_EQ(noted_status(), "0") << screen();
        std::filesystem::remove(notes() + "/status");
        std::filesystem::remove(notes() + "/err");
    }
}

}  // namespace
