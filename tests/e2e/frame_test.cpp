// The real program under tmux: the first start, the main menu, the settings
// and the ends of a run, with what each leaves in the data directory.
#include <signal.h>

#include <string>
#include <vector>

#include "tmux_support.h"

namespace {

const std::string kToday = "12-24-2026";
const std::string kPaxColour = " 0\r\n" + kToday + "\r\n 0\r\nC:\\GEDAN.EXE\r\n";
const std::string kPks = " \r\n-1\r\n";

class FrameE2E : public TmuxTest {
protected:
    void start_gedan(std::vector<std::string> args = {}) {
        TmuxOptions o;
        o.args = std::move(args);
        o.env = {{"GEDAN_NOW", "2026-12-24T09:15:00"}};
        start(GEDAN_BINARY, o);
    }
    // Esc (or Quit's hot key) on the bar ends the program. Keys that come while the display
    // question is being closed are thrown away on purpose, so Esc is sent
    // again until the program has taken it.
    int quit_with_escape(const std::string& key = "Escape") {
        for (int attempt = 0; attempt < 10; ++attempt) {
            keys({key});
            int status = wait_exit(500);
            if (status != -1) return status;
        }
        return -1;
    }
    // The desktop with the main menu bar waiting.
    void expect_desktop() {
        ASSERT_TRUE(wait_for("Einstellungen")) << screen();
        EXPECT_NE(row(3).find("DENKWERKZEUG"), std::string::npos) << screen();
        EXPECT_NE(row(23).find("Gedankenbox"), std::string::npos) << screen();
        EXPECT_NE(row(23).find("Quit"), std::string::npos) << screen();
        EXPECT_NE(row(25).find("► F1 = Hilfe ◄"), std::string::npos) << screen();
    }
};

TEST_F(FrameE2E, FirstStartAsksForTheDisplayAndEscEnds) {
    start_gedan();
    ASSERT_TRUE(wait_for(" Bildschirm ")) << screen();
    EXPECT_NE(screen().find("FarbMonitor"), std::string::npos);
    keys({"F"});
    ASSERT_TRUE(wait_gone(" Bildschirm ")) << screen();
    expect_desktop();
    ASSERT_EQ(quit_with_escape(), 0) << screen();
    EXPECT_EQ(screen_with_history().find("DENKWERKZEUG"), std::string::npos) << "the shell screen is back";
    EXPECT_EQ(read_file("PAX.INI"), kPaxColour);
    EXPECT_EQ(read_file("GEDAN.PKS"), kPks);
}

TEST_F(FrameE2E, MonochromeChoiceIsKept) {
    start_gedan();
    ASSERT_TRUE(wait_for(" Bildschirm ")) << screen();
    keys({"M"});
    ASSERT_TRUE(wait_gone(" Bildschirm ")) << screen();
    expect_desktop();
    ASSERT_EQ(quit_with_escape("q"), 0) << screen();
    EXPECT_EQ(read_file("PAX.INI"), "-1\r\n" + kToday + "\r\n 0\r\nC:\\GEDAN.EXE\r\n");
}

TEST_F(FrameE2E, MemoOnlyWithEmptyMemoEndsAtOnceAndWritesNothing) {
    write_file("PAX.INI", "-1\r\n01-02-1994\r\n");
    start_gedan({"/m"});
    ASSERT_EQ(wait_exit(), 0) << screen();
    EXPECT_EQ(read_file("PAX.INI"), "-1\r\n01-02-1994\r\n");
    EXPECT_EQ(read_file("GEDAN.PKS"), "");
}

// The settings: the owner's name typed into the last field is stored and
// shows in the title line as soon as the display question is answered.
TEST_F(FrameE2E, SettingsChangeTheTitleLine) {
    write_file("PAX.INI", kPaxColour);
    start_gedan();
    expect_desktop();
    leave_card_view();
    keys({"e"});
    ASSERT_TRUE(wait_for(" Einstellungen ")) << screen();
    ASSERT_TRUE(wait_for("BlattLänge Ihres Druckers")) << screen();
    for (int i = 0; i < 7; ++i) keys({"Enter"});
    ASSERT_TRUE(wait_for("Der Text wird in der Kopfzeile ausgegeben")) << screen();
    text("Hans Muster");
    keys({"F10"});
    ASSERT_TRUE(wait_for(" Bildschirm ")) << screen();
    keys({"F"});
    ASSERT_TRUE(wait_for("Hans Muster")) << screen();
    EXPECT_NE(row(3).find("Hans Muster"), std::string::npos) << screen();
    EXPECT_EQ(read_file("GEDANKEN.DRK"), " \r\n \r\n \r\n \r\n \r\n \r\n \r\nHans Muster\r\n");
    ASSERT_EQ(quit_with_escape(), 0) << screen();
}

// A wrong page length gives "?" and the form again on that field.
TEST_F(FrameE2E, SettingsRejectAWrongPageLength) {
    write_file("PAX.INI", kPaxColour);
    start_gedan();
    expect_desktop();
    leave_card_view();
    keys({"e"});
    ASSERT_TRUE(wait_for("BlattLänge Ihres Druckers")) << screen();
    text("49");
    keys({"F10"});
    ASSERT_TRUE(wait_for("?")) << screen();
    ASSERT_TRUE(wait_for("BlattLänge Ihres Druckers")) << screen();
    EXPECT_EQ(read_file("GEDANKEN.DRK"), "49\r\n");
    text("72");
    keys({"F10"});
    ASSERT_TRUE(wait_for(" Bildschirm ")) << screen();
    EXPECT_EQ(read_file("GEDANKEN.DRK"), "72\r\n");
    keys({"F"});
    ASSERT_TRUE(wait_gone(" Bildschirm ")) << screen();
    expect_desktop();
    ASSERT_EQ(quit_with_escape(), 0) << screen();
}

TEST_F(FrameE2E, HangUpSavesTheState) {
    write_file("PAX.INI", "-1\r\n01-02-1994\r\n");
    start_gedan();
    expect_desktop();
    ASSERT_EQ(kill(pid(), SIGHUP), 0);
    EXPECT_EQ(wait_exit(), 0) << screen();
    EXPECT_EQ(read_file("PAX.INI"), "-1\r\n" + kToday + "\r\n 0\r\nC:\\GEDAN.EXE\r\n");
}

}  // namespace
