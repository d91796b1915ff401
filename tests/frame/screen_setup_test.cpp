// The display choice and the desktop attributes of both sets.
#include <gtest/gtest.h>

#include "frame/frame_fixture.h"
#include "frame/screen_setup.h"

namespace {

// set_desktop_attrs takes no argument: it reads program.mono_display and fills the global desktop,
// so the flag has to be set before the call. Running both cases in one test also shows that a
// second call replaces all five attributes of the first.
TEST(DesktopAttrs, FollowTheDisplayFlag) {
    struct Case {
        bool mono;
        DesktopAttrs want;
    };
    const std::vector<Case> cases = {
        {false, {0x7B, 0x17, 0x1F, 0x0E, 0x4F}},
        {true, {0x70, 0x07, 0x07, 0xF0, 0xF0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mono ? "monochrome" : "colour");
        program.mono_display = c.mono;
        set_desktop_attrs();
        EXPECT_EQ(desktop.desktop_attr, c.want.desktop_attr);
        EXPECT_EQ(desktop.title_attr, c.want.title_attr);
        EXPECT_EQ(desktop.menu_bar_attr, c.want.menu_bar_attr);
        EXPECT_EQ(desktop.menu_current_attr, c.want.menu_current_attr);
        EXPECT_EQ(desktop.menu_chosen_attr, c.want.menu_chosen_attr);
    }
}

// Adds nothing to FrameTest; it only gives these tests a suite name of their own.
class ChooseDisplay : public FrameTest {};

TEST_F(ChooseDisplay, AnswersSetTheFlag) {
    struct Case {
        std::string name;
        std::vector<Key> keys;
        bool mono;
    };
    // A letter answers at once in either case, while Enter takes the current answer. Colour stands
    // first, so a bare Enter gives false, and Down then Enter gives true.
    const std::vector<Case> cases = {
        {"F chooses colour", {Key{'F', 33}}, false},
        {"f chooses colour", {Key{'f', 33}}, false},
        {"M chooses monochrome", {Key{'M', 50}}, true},
        {"Enter on the first answer", {keys::enter}, false},
        {"Down, Enter on the second answer", {keys::down, keys::enter}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        // Starts from the opposite of the expected value, so a call that leaves the flag alone
        // fails. For the bare Enter the flag goes in as true and must come out false.
        program.mono_display = !c.mono;
        headless_push_keys(c.keys);
        choose_display(6, 28);
        EXPECT_EQ(program.mono_display, c.mono);
        EXPECT_EQ(menu_depth(), 0) << "the question is closed";
    }
}

TEST_F(ChooseDisplay, ShowsTheQuestionWithBothAnswers) {
    // No key is queued, so the wait for one throws and leaves the open question on the screen for
    // the checks below.
    EXPECT_THROW(choose_display(6, 28), HeadlessScriptExhausted);
    EXPECT_TRUE(screen_has(" Bildschirm "));
    EXPECT_TRUE(screen_has("FarbMonitor"));
    EXPECT_TRUE(screen_has("MonochromMonitor"));
    EXPECT_TRUE(program.mono_display) << "monochrome until an answer is given";
}

// Esc gives no answer, so the question is asked again and still waits.
TEST_F(ChooseDisplay, EscDoesNotLeaveTheQuestion) {
    headless_push_key(keys::esc);
    EXPECT_THROW(choose_display(6, 28), HeadlessScriptExhausted);
    // Nothing pending proves that Esc was read, and a depth of 1 that the repeated question does
    // not pile up on the first.
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_TRUE(screen_has(" Bildschirm "));
    EXPECT_EQ(menu_depth(), 1);
}

TEST_F(ChooseDisplay, F1ShowsWhatTheQuestionIsFor) {
    headless_push_key(keys::f1);
    EXPECT_THROW(choose_display(6, 28), HeadlessScriptExhausted);
    EXPECT_TRUE(screen_has("Mit dieser Frage w\x84hlen Sie die Farben"));
    EXPECT_TRUE(screen_has("NO_COLOR"));
    EXPECT_FALSE(screen_has("keine Hilfe"));
}

// mono_answer keeps what the user chose and mono_display what is in effect; here F makes the first
// false while the second stays true.
TEST_F(ChooseDisplay, UnderNoColorTheAnswerIsStoredAsGivenAndTheScreenStaysMonochrome) {
    setenv("NO_COLOR", "1", 1);
    headless_push_key(Key{'F', 33});
    choose_display(6, 28);
    unsetenv("NO_COLOR");
    EXPECT_FALSE(program.mono_answer);
    EXPECT_TRUE(program.mono_display);
}

TEST_F(ChooseDisplay, TypedAheadKeysAreDiscarded) {
    headless_push_key(Key{'F', 33});
    // These go into the type-ahead, apart from the scripted F that answers. Afterwards both
    // sources must be empty, so that no stray Enter or F1 reaches whatever reads keys next.
    for (Key k : {Key{'x', 45}, keys::enter, keys::f1}) headless_push_typeahead(k);
    choose_display(6, 28);
    EXPECT_FALSE(program.mono_display);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_FALSE(key_waiting());
}

}  // namespace
