// The key queue, the mouse state and zones, the closed terminal.
#include <functional>
#include <vector>

#include "platform/process/clock.h"

#include "toolkit_fixture.h"

namespace {

class KeysTest : public ToolkitTest {};

}  // namespace

TEST_F(KeysTest, StuffKeysReplacesAndHoldsFifteen) {
    headless_push_key(typed('z'));
    std::string pairs;
    for (int i = 0; i < 20; ++i) pairs += key_pair(Key{uint8_t('a' + i), 0});
    stuff_keys(key_pair(keys::f1));
    stuff_keys(pairs);  // replaces the F1
    for (int i = 0; i < 15; ++i) EXPECT_EQ(read_key().ascii, 'a' + i);
    EXPECT_EQ(read_key().ascii, 'z');  // the 16th comes from the terminal
    stuff_keys(key_pair(keys::home));
    flush_keyboard();
    EXPECT_FALSE(key_waiting());
}

TEST_F(KeysTest, LookingAtTheMouseKeepsTypedKeys) {
    headless_push_keys({typed('a'), typed('b')});
    EXPECT_EQ(mouse_left_pressed(), 0);  // takes in what the terminal has
    stuff_keys(key_pair(keys::home));
    flush_keyboard();
    stuff_keys(key_pair(keys::end));
    EXPECT_EQ(read_key(), keys::end);
    EXPECT_EQ(read_key().ascii, 'a');
    EXPECT_EQ(read_key().ascii, 'b');
}

TEST_F(KeysTest, LastKeyCode) {
    const std::vector<std::pair<Key, int>> cases = {
        {keys::esc, 27},        {keys::f1, 59},      {keys::pgdn, 81},
        {keys::ctrl_pgup, 132}, {Key{'a', 30}, 'a'}, {Key{0x84, 0}, 0},  // ä: its scan code
    };
    for (auto [k, code] : cases) {
        headless_push_key(k);
        read_key();
        EXPECT_EQ(last_key_code(), code) << int(k.ascii) << "/" << int(k.scan);
        EXPECT_EQ(last_key(), k);
    }
}

TEST_F(KeysTest, WaitingNeverBlocksAndConsumesNothing) {
    EXPECT_FALSE(key_waiting());
    EXPECT_FALSE(wait_key_or_timeout(5.0));  // the test terminal answers at once
    headless_push_key(typed('k'));
    EXPECT_TRUE(wait_key_or_timeout(5.0));
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key().ascii, 'k');
    EXPECT_THROW(read_key(), HeadlessScriptExhausted);
}

TEST_F(KeysTest, HeldButtonsFollowPressAndRelease) {
    InputEvent press;
    press.kind = InputEvent::mouse_event;
    press.row = 3;
    press.col = 4;
    press.button = 1;
    press.buttons = 1;
    headless_push_event(press);
    headless_push_key(typed('a'));
    EXPECT_EQ(mouse_left_pressed(), -1);
    EXPECT_EQ(mouse_right_pressed(), 0);
    EXPECT_EQ(mouse_click_row(), 3);
    EXPECT_EQ(mouse_click_col(), 4);
    InputEvent release = press;
    release.action = InputEvent::release;
    release.buttons = 0;
    headless_push_event(release);
    wait_mouse_release();
    EXPECT_EQ(mouse_left_pressed(), 0);
    EXPECT_EQ(read_key().ascii, 'a');  // the key typed meanwhile is kept
}

TEST_F(KeysTest, ZonesTurnClicksIntoKeys) {
    add_mouse_zone(1, 1, 25, 80, 0, 60);  // everything: F2
    add_mouse_zone(10, 10, 2, 5, 27, 1);  // newer, on top: Esc
    add_mouse_zone(20, 1, 1, 80, 0, 0);   // a bar: the click key
    EXPECT_EQ(zone_count(), 3);

    headless_push_click(11, 14);
    EXPECT_EQ(read_key(), keys::esc);
    headless_push_click(11, 15);
    EXPECT_EQ(read_key(), keys::f2);
    headless_push_click(20, 33);
    EXPECT_EQ(read_key(), keys::click);
    EXPECT_EQ(mouse_click_col(), 33);
    headless_push_click(11, 14, 3);  // the right button queues nothing
    headless_push_key(typed('r'));
    EXPECT_EQ(read_key().ascii, 'r');

    // poll_mouse_zones looks at the newest n zones only.
    headless_push_click(5, 5);  // only the oldest zone is there: no F2
    headless_push_click(20, 5);
    EXPECT_EQ(poll_mouse_zones(2), -1);
    EXPECT_EQ(read_key(), keys::click);
    EXPECT_FALSE(key_waiting());
    headless_push_key(typed('x'));
    EXPECT_EQ(poll_mouse_zones(1), -1);
    EXPECT_EQ(read_key().ascii, 'x');

    drop_mouse_zones(2);
    EXPECT_EQ(zone_count(), 1);
    drop_mouse_zones(5);
    EXPECT_EQ(zone_count(), 0);
}

TEST_F(KeysTest, TheWheelQueuesTheKeysOfTheInnermostScopeAndNothingOutsideOne) {
    InputEvent notch;
    notch.kind = InputEvent::mouse_event;
    notch.action = InputEvent::wheel;
    notch.button = 5;
    auto turn = [&](int button) {
        notch.button = button;
        headless_push_event(notch);
    };
    turn(5);
    headless_push_key(typed('a'));
    EXPECT_EQ(read_key().ascii, 'a') << "no scope: the wheel does nothing";
    {
        WheelScope pages(keys::pgup, keys::pgdn, 1);
        turn(5);
        EXPECT_EQ(read_key(), keys::pgdn);
        turn(4);
        EXPECT_EQ(read_key(), keys::pgup);
        {
            WheelScope lines(keys::up, keys::down, 3);
            turn(4);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(read_key(), keys::up);
        }
        turn(5);
        EXPECT_EQ(read_key(), keys::pgdn) << "the outer scope again";
    }
    turn(4);
    headless_push_key(typed('b'));
    EXPECT_EQ(read_key().ascii, 'b');
}

TEST_F(KeysTest, PollWithNothingToComeFailsInsteadOfSpinning) {
    EXPECT_THROW(poll_mouse_zones(0), HeadlessScriptExhausted);
}

TEST_F(KeysTest, ClosedTerminalUnwindsOnceAndStopsWaiting) {
    InputEvent gone;
    gone.kind = InputEvent::closed;
    headless_push_event(gone);
    EXPECT_THROW(read_key(), ProgramEnding);
    EXPECT_EQ(read_key(), keys::esc);
    EXPECT_EQ(read_key(), keys::esc);
    // An Esc always waits now, so loops that poll end too.
    EXPECT_EQ(poll_mouse_zones(1), -1);
    EXPECT_TRUE(wait_key_or_timeout(1.0));
    EXPECT_TRUE(key_waiting());
    wait_mouse_release();
}

// The saves at the end never wait: every read answers Esc, a typed key stays.
TEST_F(KeysTest, KeysAnswerEscWhileTheEndSaves) {
    headless_push_typeahead(typed('x'));
    keys_answer_esc(true);
    EXPECT_EQ(read_key(), keys::esc);
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(wait_key_or_timeout(1.0));
    keys_answer_esc(false);
    EXPECT_EQ(read_key().ascii, 'x');
}

TEST_F(KeysTest, WeekdayNames) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2026-12-20T10:00:00", "Sonntag"},  {"2026-12-21T10:00:00", "Montag"},     {"2026-12-22T10:00:00", "Dienstag"},
        {"2026-12-23T10:00:00", "Mittwoch"}, {"2026-12-24T10:00:00", "Donnerstag"}, {"2026-12-25T10:00:00", "Freitag"},
        {"2026-12-26T10:00:00", "Samstag"},
    };
    for (auto [now, name] : cases) {
        setenv("GEDAN_NOW", now, 1);
        clock_reload();
        EXPECT_EQ(weekday_name(), name) << now;
    }
}

TEST_F(KeysTest, APauseEndsAtATypedKeyButNotAtAQueuedOne) {
    auto seconds_of = [](const std::function<void()>& f) {
        double start = monotonic_seconds();
        f();
        return monotonic_seconds() - start;
    };
    // Typed before the pause, or while it runs: over at once, the key kept.
    headless_push_typeahead(keys::right);
    EXPECT_LT(seconds_of([] { pause_seconds(1.0, PauseEnd::typed_key); }), 0.5);
    headless_push_key(keys::enter);
    EXPECT_LT(seconds_of([] { pause_seconds(1.0, PauseEnd::typed_key); }), 0.5);
    EXPECT_EQ(read_key(), keys::right);
    EXPECT_EQ(read_key(), keys::enter);
    // A key the program queued for itself waits for the pause to end.
    stuff_keys(key_pair(keys::f2));
    EXPECT_GE(seconds_of([] { pause_seconds(0.3, PauseEnd::typed_key); }), 0.25);
    EXPECT_EQ(read_key(), keys::f2);
}
