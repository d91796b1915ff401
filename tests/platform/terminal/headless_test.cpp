// The headless backend: the event script, the refresh count, the row dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"

namespace {

// Drives the terminal interface without a terminal: tests queue keys, clicks or typed text, take
// them back through term_poll_event(), and write cells into the global vscreen to read them out as
// row dumps. The queue, the screen and the refresh count are shared by all tests in the process,
// so the fixture resets them before each one.
class Headless : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }
};

// With the default of -1 an empty script throws, so a test that asks for one event too many fails
// instead of blocking.
InputEvent next_event(int timeout_ms = -1) {
    InputEvent ev;
    EXPECT_TRUE(term_poll_event(ev, timeout_ms));
    return ev;
}

TEST_F(Headless, ScriptIsDeliveredInOrderThenFailsInsteadOfHanging) {
    headless_push_key(keys::f1);
    headless_push_keys({keys::up, keys::enter});
    EXPECT_EQ(headless_pending(), 3u);
    EXPECT_EQ(next_event().key, keys::f1);
    EXPECT_EQ(next_event(50).key, keys::up) << "a finite wait still gets what is waiting";
    InputEvent ev;
    EXPECT_FALSE(term_poll_event(ev, 0)) << "a look without waiting sees no scripted key";
    // The look with a time-out of 0 took nothing from the queue, so enter is still there.
    EXPECT_EQ(next_event(1).key, keys::enter);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(term_poll_event(ev, 5000)) << "an empty script with a time-out is a time-out";
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000)) << "and it comes at once";
    EXPECT_THROW(term_poll_event(ev, -1), HeadlessScriptExhausted);
}

TEST_F(Headless, EveryWaitRefreshesFirst) {
    headless_push_key(keys::esc);
    InputEvent ev;
    term_poll_event(ev, -1);
    term_poll_event(ev, 0);
    term_refresh();
    // Two polls and one direct refresh make 3; the poll with time-out 0 counts as well, although
    // it delivers nothing.
    EXPECT_EQ(headless_refresh_count(), 3);
}

TEST_F(Headless, TypedTextBecomesKeys) {
    headless_type("aZ1 \r\x08\x1b"_cp + "Ä"_cp + "\x03");
    // Characters with a key of their own carry its scan code, as 30 for 'a'; Ä arrives as its
    // CP437 byte 0x8E with scan code 0.
    const std::vector<Key> expected = {Key{'a', 30},    Key{'Z', 44}, Key{'1', 2},  keys::space, keys::enter,
                                       keys::backspace, keys::esc,    Key{0x8E, 0}, Key{3, 46}};
    ASSERT_EQ(headless_pending(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        InputEvent ev = next_event();
        EXPECT_EQ(ev.kind, InputEvent::key_event);
        EXPECT_EQ(ev.key, expected[i]) << "character " << i;
    }
}

TEST_F(Headless, ClickIsAPressAndARelease) {
    headless_push_click(5, 10);
    headless_push_click(7, 3, 3);
    struct Expect {
        InputEvent::MouseAction action;
        // held is the state after the event: 1 while button 1 is down, 2 while button 3 is, and 0
        // once it is released.
        int row, col, button, held;
    };
    const Expect expected[] = {{InputEvent::press, 5, 10, 1, 1},
                               {InputEvent::release, 5, 10, 1, 0},
                               {InputEvent::press, 7, 3, 3, 2},
                               {InputEvent::release, 7, 3, 3, 0}};
    for (const Expect& e : expected) {
        InputEvent ev = next_event();
        EXPECT_EQ(ev.kind, InputEvent::mouse_event);
        EXPECT_EQ(ev.action, e.action);
        EXPECT_EQ(ev.row, e.row);
        EXPECT_EQ(ev.col, e.col);
        EXPECT_EQ(ev.button, e.button);
        EXPECT_EQ(ev.buttons, e.held);
    }
}

TEST_F(Headless, RowDumps) {
    const std::string text = "\x10 Men\x81 \xF0";  // ► Menü ≡ in CP437
    // Rows are numbered from 1 in the dump functions but from 0 in cells, so cells[2] is read back
    // as row 3.
    for (size_t i = 0; i < text.size(); ++i) vscreen.cells[2][i] = Cell{uint8_t(text[i]), 0x1E};
    vscreen.cells[2][79] = Cell{0, 0x70};  // a zero byte shows as a blank
    std::string row = headless_row(3);
    EXPECT_EQ(row.size(), 80u);
    EXPECT_EQ(row.substr(0, text.size()), text);
    std::string utf8 = headless_row_utf8(3);
    // The 8 CP437 bytes become 13 in UTF-8: ► and ≡ take three each, ü takes two, and the other
    // five characters one each.
    EXPECT_EQ(utf8.substr(0, 13), "► Menü ≡");
    EXPECT_EQ(utf8.back(), ' ');
    std::vector<uint8_t> attrs = headless_row_attrs(3);
    EXPECT_EQ(attrs[0], 0x1E);
    // Column 40 was never written and still has the attribute that the reset gave it.
    EXPECT_EQ(attrs[40], 0x07);
    EXPECT_EQ(attrs[79], 0x70);
    EXPECT_EQ(headless_row(0), std::string(80, ' ')) << "rows outside the screen read as blank";
    EXPECT_EQ(headless_row(51), std::string(80, ' '));
}

TEST_F(Headless, DumpHasOneLinePerScreenRow) {
    auto lines_of = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    EXPECT_EQ(lines_of(headless_dump()), 25);
    vscreen.rows = 50;
    EXPECT_EQ(lines_of(headless_dump()), 50);
}

TEST_F(Headless, ResetClearsEverythingAndSetsTheRows) {
    vscreen.cells[0][0] = Cell{'X', 0x4F};
    vscreen.rows = 50;
    headless_push_key(keys::f2);
    term_refresh();
    headless_reset(50);
    EXPECT_EQ(term_max_rows(), 50);
    // The argument of headless_reset() sets only the most rows the terminal can offer; the screen
    // itself goes back to 25.
    EXPECT_EQ(vscreen.rows, 25);
    EXPECT_EQ(vscreen.cells[0][0], Cell{});
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(headless_refresh_count(), 0);
    headless_reset();
    EXPECT_EQ(term_max_rows(), 25);
}

}  // namespace
