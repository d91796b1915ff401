// Ctrl+U in the page editor: every kind of change taken back to the page
// and the document as they were, typing and deleting in runs, the page and
// line a step shows, and the error signal when nothing is left.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor_fixture.h"
#include "frame/frame_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

const Key kCtrlN{14, 49}, kCtrlX{24, 45}, kCtrlK{11, 37}, kCtrlU{21, 22}, kAltN{0, 49}, kAltX{0, 45}, kAltW{0, 17};

Key letter(char c) { return Key{uint8_t(c), letter_scan(c)}; }

class EditorHistoryTest : public EditorTest {
protected:
    // A chapter of 15-line pages with text on pages 1-3 and 18.
    static std::vector<std::string> chapter() {
        std::vector<std::string> doc(18 * 15 + 1);
        for (int i = 1; i <= 45; ++i) doc[size_t(i)] = "Zeile " + std::to_string(i) + (i % 4 ? " Text" : "");
        doc[17 * 15 + 15] = "ganz hinten";
        return doc;
    }
    // Runs the notebook editor; false when the script ran out first.
    static bool edit(std::vector<std::string>& doc, const std::vector<Key>& ks) {
        headless_push_keys(ks);
        OutputProfile p = notebook_profile();
        try {
            run_page_editor("", "3. Reisen", doc, 18, 15, 66, 2, 2, 0x19, 0x1F, 0x1B, p);
        } catch (const HeadlessScriptExhausted&) {
            return false;
        }
        return true;
    }
    static std::vector<Key> typed(const std::string& text) {
        std::vector<Key> ks;
        for (char c : text) ks.push_back(Key{uint8_t(c), 0});
        return ks;
    }
};

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(EditorHistoryTest, EveryChangeThenCtrlURestoresThePageAndTheDocument) {
    put("PAX.ABL", "Block eins\r\nBlock zwei\r\n");
    const std::vector<Key> to_page2_line3 = {keys::pgdn, keys::down, keys::down};
    const struct {
        const char* name;
        std::vector<Key> change;
    } cases[] = {
        {"typing", typed("neu ")},
        {"typing in overwrite mode", std::vector<Key>{keys::ins} + typed("XYZ")},
        {"Backspace", std::vector<Key>{keys::end, keys::backspace, keys::backspace}},
        {"Del", {keys::del, keys::del, keys::del}},
        {"Ctrl+N", {kCtrlN, letter('Z')}},  // the page's last line has text: asked
        {"Ctrl+X", {kCtrlX}},
        {"Alt+N", {kAltN, letter('S')}},  // the last page has text: asked
        {"Alt+X", {kAltX, letter('l')}},
        {"block read", {kCtrlK, letter('r'), letter('j')}},
        {"replace", std::vector<Key>{kAltW, letter('a')} + typed("zeile") + std::vector<Key>{keys::enter} +
                        typed("Reihe") + std::vector<Key>{keys::enter}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> doc = chapter(), changed = chapter();
        ASSERT_TRUE(edit(changed, to_page2_line3 + c.change + std::vector<Key>{keys::esc})) << c.name;
        EXPECT_NE(changed, doc) << c.name << ": the keys changed nothing";
        ASSERT_TRUE(edit(doc, to_page2_line3 + c.change + std::vector<Key>{kCtrlU, keys::esc})) << c.name;
        EXPECT_EQ(doc, chapter()) << c.name;
    }
}

TEST_F(EditorHistoryTest, TypingAndDeletingAreRunsThatAnyOtherKeyEnds) {
    const struct {
        const char* name;
        std::vector<Key> keys;
        int take_backs;
        std::string line;
    } cases[] = {
        {"one run", typed("abc"), 1, ""},
        {"a cursor key ends it", typed("ab") + std::vector<Key>{keys::left} + typed("c"), 1, "ab"},
        {"and the run before", typed("ab") + std::vector<Key>{keys::left} + typed("c"), 2, ""},
        {"deleting is a run of its own", typed("abc") + std::vector<Key>{keys::backspace, keys::backspace}, 1, "abc"},
        {"Ins ends a run", typed("ab") + std::vector<Key>{keys::ins} + typed("cd"), 1, "ab"},
        {"a command ends it", typed("ab") + std::vector<Key>{keys::down, keys::up} + typed("cd"), 1, "ab"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        std::vector<Key> ks = c.keys;
        for (int i = 0; i < c.take_backs; ++i) ks.push_back(kCtrlU);
        ks.push_back(keys::esc);
        ASSERT_TRUE(edit(doc, ks)) << c.name;
        EXPECT_EQ(doc[1], c.line) << c.name;
    }
}

TEST_F(EditorHistoryTest, AHundredStepsAndMoreGoBackOneByOne) {
    // 150 steps: on each of the 15 lines ten characters, each typed at the
    // line's start after Home, which ends the run.
    std::vector<Key> ks;
    for (int line = 1; line <= 15; ++line) {
        for (int j = 0; j < 10; ++j) ks = ks + std::vector<Key>{keys::home} + typed(std::string(1, char('a' + j)));
        ks.push_back(keys::down);
    }
    const struct { int take_backs, full_lines; } cases[] = {{0, 15}, {100, 5}, {150, 0}, {151, 0}};
    for (const auto& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        ASSERT_TRUE(edit(doc, ks + std::vector<Key>(size_t(c.take_backs), kCtrlU) + std::vector<Key>{keys::esc}));
        for (int line = 1; line <= 15; ++line)
            EXPECT_EQ(doc[size_t(line)], line <= c.full_lines ? "jihgfedcba" : "") << c.take_backs << " " << line;
    }
}

TEST_F(EditorHistoryTest, TakingBackShowsThePageWithTheCursorOnTheChangedLine) {
    std::vector<std::string> doc = chapter();
    // Ctrl+X on page 2, line 3, then back to page 1 and Ctrl+U: the script
    // ends with the editor on page 2 and the cursor on line 3.
    EXPECT_FALSE(edit(doc, {keys::pgdn, keys::down, keys::down, kCtrlX, keys::pgup, keys::down, kCtrlU}));
    EXPECT_NE(headless_row(3).find(" 3. Reisen / 2 / 18 "), std::string::npos) << headless_row(3);
    EXPECT_EQ(vscreen.cursor_row, 4 + 3 - 1);
    EXPECT_EQ(row_text(6, 8, 12), "Zeile 18 Tex");
}

TEST_F(EditorHistoryTest, NothingLeftToTakeBackChangesNothing) {
    std::vector<std::string> doc = chapter();
    {
        // Each Ctrl+U with nothing left sounds the error signal.
        SoundCapture capture(root + "/signal.wav");
        program.sound_enabled = true;
        ASSERT_TRUE(edit(doc, {kCtrlU, kCtrlU, keys::esc}));
        EXPECT_EQ(double(capture.heard().samples.size()), SoundCapture::samples_of({4, 4}));
        program.sound_enabled = false;
    }
    EXPECT_EQ(doc, chapter());
    // A question answered with the first choice is no step: Ctrl+U then takes back the typing before it.
    doc = chapter();
    ASSERT_TRUE(edit(doc, typed("x") + std::vector<Key>{kAltX, letter('n'), kCtrlU, keys::esc}));
    EXPECT_EQ(doc, chapter());
}

TEST_F(EditorHistoryTest, TheFileIsNotWrittenWhenEverythingWasTakenBack) {
    put("AT.N3", "eins\r\nzwei\r\n");
    std::vector<std::string> doc(18 * 15 + 1);
    headless_push_keys({kCtrlX, kCtrlX, kCtrlU, kCtrlU, keys::esc});
    OutputProfile p = notebook_profile();
    run_page_editor("C:\\AT.N3", "3. Reisen", doc, 18, 15, 66, 2, 2, 0x19, 0x1F, 0x1B, p);
    EXPECT_EQ(get("AT.N3"), "eins\r\nzwei\r\n");
    EXPECT_FALSE(editor_outcome.changed);
}

}  // namespace
