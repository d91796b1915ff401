// The help viewer: topics from the data directory's file or the built-in
// copy, scrolling, and a notice for a missing topic.
#include <vector>

#include "toolkit_fixture.h"

namespace {

// Checks the help viewer on two levels: help_topic_lines for the text it finds, and show_help for
// what the screen holds afterwards. Each test starts with a window whose frame leaves 21 text rows
// and without a help file, so the built-in copy answers until a test writes one. Keys, clicks and
// wheel turns are queued before show_help runs. A script without a leaving key ends in
// HeadlessScriptExhausted, which leaves the window open so that its cells can be read; loops over
// such scripts have to clear it away themselves.
const std::string kHelpFile = "C:\\Gedanken.bct";

class HelpTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        set_help_layout(2, 23);  // rows 2-24, 21 rows of text
        set_help_palette({2, 0x60, 0x6E, 0, 0x6F, 0x6F, 0x6B, 0x1E, 0x6E});
    }
    // A file with the topic "Lang" of 40 numbered lines between two others.
    void put_long_topic() {
        // The topics on both sides carry text of their own, so reading past either end of "Lang"
        // would change its line count or its first or last line.
        std::string f = "::Vorher\r\nfalsch\r\n::Lang\r\n";
        for (int i = 1; i <= 40; ++i) f += "Zeile " + std::to_string(i) + "\r\n";
        f += "::Danach\r\nauch falsch\r\n";
        // The name is in capitals while kHelpFile has mixed case and a drive, so finding this file
        // also proves that the path is mapped to the data directory regardless of case.
        put_home_file("GEDANKEN.BCT", f);
    }
    // Shows a topic after these keys and leaves it open (the script runs dry).
    void show_after(const std::string& topic, const std::vector<Key>& ks) {
        headless_push_keys(ks);
        EXPECT_THROW(show_help(kHelpFile, topic, 0), HeadlessScriptExhausted);
    }
};

}  // namespace

TEST_F(HelpTest, TopicLinesFromTheDataDirectory) {
    put_long_topic();
    std::vector<std::string> lines = help_topic_lines(kHelpFile, "Lang");
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines.front(), "Zeile 1");
    EXPECT_EQ(lines.back(), "Zeile 40");
    EXPECT_EQ(help_topic_lines(kHelpFile, "Danach"), std::vector<std::string>{"auch falsch"});
    // The built-in copy does have this topic, so an empty result shows that it is no fallback for
    // single topics once a file exists.
    EXPECT_TRUE(help_topic_lines(kHelpFile, "Hauptmenü"_cp).empty());  // that file lacks it
    EXPECT_TRUE(help_topic_lines(kHelpFile, "lang").empty());          // the exact name only
}

TEST_F(HelpTest, BuiltInCopyWhenTheFileIsMissing) {
    std::vector<std::string> lines = help_topic_lines(kHelpFile, "Hauptmenü"_cp);
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match at the start only, which makes this a prefix test; \x81 is
    // the code page 437 byte for ü.
    EXPECT_EQ(lines.front().rfind("Das Hauptmen\x81", 0), 0u);
    for (const char* topic : {"Gedankenbox", "Memo", "Notizbuch", "Editiermodus", "Einstellungen", "Datensicherung"})
        EXPECT_FALSE(help_topic_lines(kHelpFile, topic).empty()) << topic;
    for (const std::string& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos);
}

// Every topic a caller opens, spelled exactly as the callers spell it.
TEST_F(HelpTest, BuiltInCopyHasEveryTopicTheProgramAsksFor) {
    const std::vector<std::string> topics = {
        "Hauptmenü"_cp,
        "Bildschirm",
        "Gedankenbox",
        "Suchen im Gedankenbox",
        "Memo",
        "Notizbuch",
        "Editiermodus",
        "Datenverlust",
        "Datenausgabe Texteditor",
        "Einstellungen",
        "Datensicherung",
        "P.A.X.",
        "Externe Programme starten",
    };
    for (const std::string& topic : topics) {
        std::vector<std::string> lines = help_topic_lines(kHelpFile, topic);
        // This has to be an ASSERT, because the next check reads lines[0].
        ASSERT_FALSE(lines.empty()) << topic;
        EXPECT_FALSE(lines.size() == 1 && lines[0].empty()) << topic << " has no text";
    }
}

TEST_F(HelpTest, OddFilesDoNotBreakIt) {
    // The binary case passes a length because the NUL would otherwise end the literal. The last
    // case expects at least one line even without text, which keeps a known but blank topic apart
    // from an unknown one.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"lone CR line ends", "::A\rerste\rzweite\r"},
        {"LF only and no end", "::A\nerste\nzweite"},
        {"binary bytes", std::string("::A\n\0\xFF\x01\x1A zweite\n", 12)},
        {"a topic without text", "::A\r\n::B\r\nx\r\n"},
    };
    for (const auto& [what, bytes] : cases) {
        put_home_file("Gedanken.bct", bytes);
        std::vector<std::string> lines = help_topic_lines(kHelpFile, "A");
        EXPECT_FALSE(lines.empty()) << what;
        // With Esc queued, show_help returns normally and must close its own window, unlike in
        // show_after.
        headless_push_key(keys::esc);
        show_help(kHelpFile, "A", 0);
        EXPECT_EQ(window_depth(), 0) << what;
    }
    put_home_file("Gedanken.bct", std::string(200, 'x') + "\n::A\n" + std::string(300, 'y') + "\n");
    show_after("A", {});
    EXPECT_EQ(text_at(3, 80, 1), "\xBA");  // the long line stays inside the frame
}

TEST_F(HelpTest, ShowsTheTopicInItsWindow) {
    put_long_topic();
    fill_screen_pattern();
    show_after("Lang", {});
    EXPECT_EQ(text_at(2, 1, 1), "\xFE");  // the close box
    EXPECT_EQ(text_at(2, 80, 1), "\xBB");
    EXPECT_EQ(text_at(24, 1, 1), "\xC8");
    EXPECT_NE(headless_row(2).find(" Lang "), std::string::npos);
    EXPECT_NE(headless_row(2).find(" 1/40 "), std::string::npos);
    EXPECT_EQ(text_at(3, 3, 7), "Zeile 1");
    EXPECT_EQ(attr_at(3, 3), 0x6F);
    // Text starts on row 3, so the 21st and last text row is 3 + 20 = 23.
    EXPECT_EQ(text_at(23, 3, 8), "Zeile 21");
    EXPECT_EQ(attr_at(2, 2), 0x60);
    EXPECT_NE(headless_row(24).find("Esc"), std::string::npos);
}

TEST_F(HelpTest, ScrollKeys) {
    put_long_topic();
    struct Case {
        const char* what;
        std::vector<Key> keys;
        const char* top_line;
    };
    // With 40 lines and 21 rows the last possible top line is 40 - 21 + 1 = 20. That is why one
    // PgDn, two of them and End all stop at "Zeile 20".
    const std::vector<Case> cases = {
        {"Down", {keys::down}, "Zeile 2"},
        {"Up at the top stays", {keys::up}, "Zeile 1"},
        {"PgDn", {keys::pgdn}, "Zeile 20"},
        {"PgDn twice stops at the end", {keys::pgdn, keys::pgdn}, "Zeile 20"},
        {"End", {keys::end}, "Zeile 20"},
        {"End then PgUp", {keys::end, keys::pgup}, "Zeile 1"},
        {"End then Up", {keys::end, keys::up}, "Zeile 19"},
        {"Home", {keys::pgdn, keys::home}, "Zeile 1"},
    };
    for (const Case& c : cases) {
        show_after("Lang", c.keys);
        // The whole trimmed row is compared, so "Zeile 2" cannot pass for "Zeile 20".
        EXPECT_EQ(rtrim_row(3), c.top_line) << c.what;
        // The exception left the window and its mouse zones behind; without these two calls they
        // would pile up from case to case.
        close_window();
        drop_mouse_zones(zone_count());
    }
}

TEST_F(HelpTest, TheWheelPagesLikePgUpAndPgDn) {
    put_long_topic();
    InputEvent notch;
    notch.kind = InputEvent::mouse_event;
    notch.action = InputEvent::wheel;
    notch.button = 5;
    headless_push_event(notch);
    EXPECT_THROW(show_help(kHelpFile, "Lang", 0), HeadlessScriptExhausted);
    EXPECT_EQ(rtrim_row(3), "Zeile 20");
    close_window();
    drop_mouse_zones(zone_count());
    // One notch down and one up: the top line goes from 1 to 20 and back to 1.
    headless_push_event(notch);
    notch.button = 4;
    headless_push_event(notch);
    EXPECT_THROW(show_help(kHelpFile, "Lang", 0), HeadlessScriptExhausted);
    EXPECT_EQ(rtrim_row(3), "Zeile 1");
    close_window();
    drop_mouse_zones(zone_count());
}

TEST_F(HelpTest, LeavesOnEscEnterF1AndClickRestoringTheScreen) {
    put_long_topic();
    fill_screen_pattern();
    auto before = screen_copy();
    for (Key k : {keys::esc, keys::enter, keys::f1}) {
        // PgDn comes first so that the screen is restored from a scrolled state too. If k did not
        // leave the viewer, the script would run dry and the exception would fail the test.
        headless_push_keys({keys::pgdn, k});
        show_help(kHelpFile, "Lang", 0);
        EXPECT_TRUE(screen_copy() == before) << int(k.scan);
    }
    // Row 2, column 1 is the close box in the window's top left corner.
    headless_push_click(2, 1);
    show_help(kHelpFile, "Lang", 0);
    EXPECT_TRUE(screen_copy() == before);
    EXPECT_EQ(zone_count(), 0);
}

TEST_F(HelpTest, UnknownTopicShowsANotice) {
    show_after("Gibt es nicht", {});
    bool found = false;
    // Rows 3 to 23 are the text rows; the notice may stand on any of them.
    for (int r = 3; r <= 23; ++r)
        found =
            found || headless_row(r).find("Zu diesem Thema gibt es keine Hilfe: Gibt es nicht") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_NE(headless_row(2).find(" Gibt es nicht "), std::string::npos);
    EXPECT_EQ(headless_row(2).find('/'), std::string::npos);  // no scroll position for one screenful
    close_window();
    show_after("", {});
    EXPECT_EQ(rtrim_row(4), "Hier gibt es keine Hilfe.");
}

TEST_F(HelpTest, LayoutIsKeptOnTheScreen) {
    set_help_layout(9, 23);  // meant for 50 rows; on 25 it moves up
    show_after("Gedankenbox", {});
    WindowRect r = top_window();
    // Rows 9 to 31 would not fit, so the window keeps its height of 23 and starts on row 25 - 23 +
    // 1 = 3.
    EXPECT_EQ(r.row + r.height - 1, 25);
    EXPECT_EQ(r.height, 23);
    EXPECT_EQ(r.width, 80);
}
