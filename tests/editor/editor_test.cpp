// The page editor driven by scripted keys on the headless screen. A script
// that runs out while the editor waits ends it with HeadlessScriptExhausted,
// which lets a test look at the screen of the running editor.
#include <gtest/gtest.h>

#include "base/sound.h"
#include "editor/editor.h"
#include "editor_fixture.h"
#include "notebook/files.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

// Pages the data hook was called on, as the notebook's output menu would be.
std::vector<int> data_hook_pages;
void record_data_hook(PageEditor& ed) { data_hook_pages.push_back(ed.current_page); }

class PageEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        data_hook_pages.clear();
    }

    // Runs the notebook editor on a chapter until Esc (or the script's end),
    // with a data hook as the notebook installs one. Gives false when the
    // script ran out first.
    bool edit_chapter(std::vector<std::string>& doc, int lines, const std::string& file = "",
                      EditorDataHook hook = record_data_hook) {
        OutputProfile p = notebook_profile();
        doc.resize(size_t(18 * lines) + 1);
        try {
            run_page_editor(file, "3. Reisen", doc, 18, lines, 66, 2, 2, 0x19, 0x1F, 0x1B, p, hook);
        } catch (const HeadlessScriptExhausted&) {
            return false;
        }
        return true;
    }

    void keys(std::initializer_list<Key> ks) {
        for (Key k : ks) headless_push_key(k);
    }
};

const Key kCtrlN{14, 49}, kCtrlX{24, 45}, kCtrlK{11, 37}, kAltN{0, 49}, kAltX{0, 45}, kAltW{0, 17}, kAltD{0, 32};

Key letter(char c) { return Key{uint8_t(c), letter_scan(c)}; }

TEST_F(PageEditorTest, TwentyFiveRowsShowFifteenLinesFromRowFour) {
    headless_type("Hallo");
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15));
    EXPECT_EQ(row_text(4, 8, 5), "Hallo");
    EXPECT_NE(headless_row_utf8(3).find(" 3. Reisen / 1 / 18 "), std::string::npos) << headless_row_utf8(3);
    EXPECT_EQ(headless_row_attrs(18)[7], 0x1B);  // line 15 is a field
    EXPECT_NE(headless_row(20).find("Quit"), std::string::npos) << headless_row_utf8(20);
    EXPECT_NE(headless_row(20).find("Daten"), std::string::npos) << headless_row_utf8(20);
}

// Alt+D and the "Daten" button belong to the caller's hook: without one
// (the memo, the card file) there is no button and the key does nothing.
TEST_F(PageEditorTest, AltDAndTheDatenButtonCallTheCallersHook) {
    keys({keys::pgdn, alt_key('D')});
    headless_push_click(20, 8 + 40 + 1);
    headless_push_key(keys::esc);
    std::vector<std::string> doc;
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(data_hook_pages, (std::vector<int>{2, 2}));

    data_hook_pages.clear();
    headless_type("x");
    std::vector<std::string> without;
    EXPECT_FALSE(edit_chapter(without, 15, "", nullptr));
    EXPECT_EQ(headless_row(20).find("Daten"), std::string::npos) << headless_row_utf8(20);
    keys({alt_key('D'), keys::esc});
    ASSERT_TRUE(edit_chapter(without, 15, "", nullptr));
    EXPECT_TRUE(data_hook_pages.empty());
}

TEST_F(PageEditorTest, FiftyRowsShowFortyTwoLinesFromRowThree) {
    headless_reset(50);
    toolkit_open();
    set_screen_lines(50);
    ASSERT_EQ(screen_rows(), 50);
    headless_type("Oben");
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 42));
    EXPECT_EQ(row_text(3, 8, 4), "Oben");
    EXPECT_EQ(headless_row_attrs(44)[7], 0x1B);  // line 42
    EXPECT_NE(headless_row_utf8(2).find(" 3. Reisen / 1 / 18 "), std::string::npos) << headless_row_utf8(2);
}

TEST_F(PageEditorTest, AShorterTitleLeavesNothingOnTheFrame) {
    for (int i = 0; i < 9; ++i) headless_push_key(keys::pgdn);  // page 10
    headless_push_key(keys::pgup);                              // page 9: one character less
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15));
    std::string row = headless_row(3);
    size_t at = row.find(" 3. Reisen / 9 / 18 ");
    ASSERT_NE(at, std::string::npos) << headless_row_utf8(3);
    const char line = frame_chars(2)[1];
    EXPECT_EQ(row[at - 1], line) << headless_row_utf8(3);
    EXPECT_EQ(row[at + 20], line) << headless_row_utf8(3);
}

TEST_F(PageEditorTest, LinesAndPagesStayWithinTheirEnds) {
    std::vector<std::string> doc;
    headless_type("a");
    for (int i = 0; i < 20; ++i) headless_push_key(keys::down);  // stops on line 15
    headless_type("b");
    headless_push_key(keys::pgup);       // stays on page 1
    headless_push_key(keys::ctrl_pgdn);  // page of the last text: 1
    headless_type("c");
    for (int i = 0; i < 20; ++i) headless_push_key(keys::pgdn);  // stops on page 18
    headless_type("d");
    headless_push_key(keys::esc);
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[1], "a");
    EXPECT_EQ(doc[15], "cb");
    EXPECT_EQ(doc[17 * 15 + 15], "d");
    EXPECT_EQ(rtrim(doc[16]), "");
}

// A notch of the wheel is three lines; Ctrl+Y changes nothing on a page.
TEST_F(PageEditorTest, TheWheelMovesThreeLinesAndCtrlYKeepsTheLine) {
    std::vector<std::string> doc;
    InputEvent notch;
    notch.kind = InputEvent::mouse_event;
    notch.action = InputEvent::wheel;
    notch.row = 10;
    notch.col = 20;
    notch.button = 5;
    headless_type("a");
    headless_push_event(notch);  // line 4
    headless_type("b");
    headless_push_event(notch);
    headless_push_event(notch);  // line 10
    notch.button = 4;
    headless_push_event(notch);  // line 7
    headless_type("cd");
    headless_push_key(Key{25, 21});
    headless_push_key(keys::esc);
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[1], "a");
    EXPECT_EQ(doc[4], "b");
    EXPECT_EQ(doc[7], "cd");
    EXPECT_EQ(rtrim(doc[10]), "");
}

TEST_F(PageEditorTest, PageKeysLeaveAOnePageDocumentAndSaveIt) {
    for (Key page_key : {keys::pgup, keys::pgdn, keys::ctrl_pgup, keys::ctrl_pgdn, keys::ctrl_end}) {
        headless_type("Text");
        headless_push_key(page_key);
        std::vector<std::string> memo(18);
        OutputProfile p;
        run_page_editor("C:\\AT.NRT", " Memo aendern ", memo, 1, 15, 63, 1, 2, 0x19, 0x1F, 0x1B, p);
        EXPECT_EQ(memo[1], "Text") << int(page_key.scan);
        EXPECT_EQ(get("AT.NRT"), "Text\r\n") << int(page_key.scan);
        std::filesystem::remove(host("AT.NRT"));
    }
}

TEST_F(PageEditorTest, CtrlNAndCtrlXOnTheLastLine) {
    std::vector<std::string> doc(18 * 15 + 1);
    for (int i = 1; i <= 15; ++i) doc[size_t(i)] = "Z" + std::to_string(i);
    for (int i = 0; i < 14; ++i) headless_push_key(keys::down);
    keys({kCtrlN, keys::up, kCtrlX, keys::esc});
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[13], "Z13");
    EXPECT_EQ(doc[14], "");  // Z14 deleted, the emptied line 15 moved up
    EXPECT_EQ(doc[15], "");
    EXPECT_EQ(doc[16], "");
}

TEST_F(PageEditorTest, AltNOnPageEighteenWithTextAskedAndAnsweredWithTheSecondChoice) {
    struct Case {
        Key answer;
        std::string page18;
    };
    const Case cases[] = {{letter('S'), ""}, {letter('n'), "alt"}, {keys::esc, "alt"}};
    for (const Case& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        doc[17 * 15 + 1] = "alt";
        doc[1] = "eins";
        keys({keys::ctrl_pgdn, kAltN, c.answer, keys::esc});
        ASSERT_TRUE(edit_chapter(doc, 15)) << int(c.answer.ascii);
        EXPECT_EQ(doc[17 * 15 + 1], c.page18) << int(c.answer.ascii);
        EXPECT_EQ(doc[1], "eins");
    }
}

TEST_F(PageEditorTest, AltNInsertsBeforeTheCurrentPageWithoutAQuestionWhenTheLastIsEmpty) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[1] = "eins";
    doc[16] = "zwei";
    keys({keys::pgdn, kAltN});
    headless_type("neu");
    headless_push_key(keys::esc);
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[1], "eins");
    EXPECT_EQ(doc[16], "neu");
    EXPECT_EQ(doc[31], "zwei");
}

TEST_F(PageEditorTest, AltNDoesNothingOutsideTheNotebook) {
    std::vector<std::string> memo(18);
    memo[1] = "bleibt";
    keys({kAltN, keys::esc});
    OutputProfile p;
    run_page_editor("", " Memo aendern ", memo, 1, 15, 63, 1, 2, 0x19, 0x1F, 0x1B, p);
    EXPECT_EQ(memo[1], "bleibt");
}

TEST_F(PageEditorTest, AltXOnAnEmptyPageDeletesItWithoutAQuestion) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[16] = "Seite zwei";
    keys({kAltX, keys::esc});  // a question would take the Esc and the script would run out
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[1], "Seite zwei");
    EXPECT_EQ(doc[16], "");
}

TEST_F(PageEditorTest, AltXOnAPageWithTextAsks) {
    struct Case {
        Key answer;
        const char* line1;
    };
    const Case cases[] = {{letter('l'), "nach vorn"}, {letter('n'), "weg"}, {keys::esc, "weg"}};
    for (const Case& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        doc[1] = "weg";
        doc[16] = "nach vorn";
        keys({kAltX, c.answer, keys::esc});
        ASSERT_TRUE(edit_chapter(doc, 15)) << int(c.answer.ascii);
        EXPECT_EQ(doc[1], c.line1) << int(c.answer.ascii);
    }
}

TEST_F(PageEditorTest, BlockWriteThenReadCarriesAPage) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[1] = "Block";
    // Ctrl+K W, a key that closes the notice, next page, Ctrl+K R answered "j".
    keys({kCtrlK, letter('w'), keys::space, keys::pgdn, kCtrlK, Key{18, 19}, letter('j'), keys::esc});
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(get("PAX.ABL"), "Block\r\n");
    EXPECT_EQ(doc[16], "Block");
}

TEST_F(PageEditorTest, BlockReadOnlyWithTheSecondAnswer) {
    struct Case {
        const char* name;
        Key answer;
        const char* line1;
    };
    const Case cases[] = {
        {"j", letter('j'), "aus dem Block"},
        {"n", letter('n'), "eigene Zeile"},
        {"Esc", keys::esc, "eigene Zeile"},
        {"a second key of no command", letter('x'), "eigene Zeile"},
    };
    for (const Case& c : cases) {
        put("PAX.ABL", "aus dem Block\r\n");
        std::vector<std::string> doc(18 * 15 + 1);
        doc[1] = "eigene Zeile";
        doc[2] = "bleibt";
        if (c.answer == letter('x')) keys({kCtrlK, c.answer, keys::esc});
        else keys({kCtrlK, letter('r'), c.answer, keys::esc});
        ASSERT_TRUE(edit_chapter(doc, 15)) << c.name;
        EXPECT_EQ(doc[1], c.line1) << c.name;
        EXPECT_EQ(doc[2], "bleibt") << c.name;
    }
}

TEST_F(PageEditorTest, SearchAndReplaceThroughItsTwoBoxes) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[1] = "Straße und STRAßE"_cp;
    doc[2] = "STRASSE";
    doc[16] = "straße auf Seite zwei"_cp;
    keys({kAltW, letter('a')});
    headless_type("straße"_cp);
    headless_push_key(keys::enter);
    headless_type("Weg");
    keys({keys::enter, keys::esc});
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[1], "Weg und Weg");
    EXPECT_EQ(doc[2], "STRASSE");
    EXPECT_EQ(doc[16], "straße auf Seite zwei"_cp);
    EXPECT_EQ(editor_texts.editor_search, "STRAßE"_cp);
    EXPECT_EQ(editor_texts.editor_replace, "Weg");
}

TEST_F(PageEditorTest, SearchLeftWithEscChangesNothing) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[1] = "abc";
    keys({kAltW, letter('a')});
    headless_type("abc");
    keys({keys::esc, keys::esc});
    ASSERT_TRUE(edit_chapter(doc, 15));
    EXPECT_EQ(doc[1], "abc");
}

TEST_F(PageEditorTest, F1ShowsTheEditorsHelpAndTheEditorGoesOn) {
    headless_push_key(keys::f1);
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15));
    EXPECT_NE(headless_dump().find("Seite für Seite"), std::string::npos) << headless_dump();
    while (window_depth() > 0) close_window();

    for (Key k : {keys::f1, keys::esc}) headless_push_key(k);
    headless_type("danach");
    headless_push_key(keys::esc);
    std::vector<std::string> again;
    ASSERT_TRUE(edit_chapter(again, 15));
    EXPECT_EQ(again[1], "danach");
}

TEST_F(PageEditorTest, ButtonsGiveTheirKeysWhenClicked) {
    // Buttons on rows 19-21 of a 25-row screen, from column 8.
    struct Case {
        const char* name;
        int col;
        int page_after;  // page that gets the typed text
    };
    const Case cases[] = {{"Bild down", 8 + 15 + 1, 2}, {"Bild up after down", 0, 1}};
    for (const Case& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        if (c.col) {
            headless_push_click(20, c.col);
        } else {
            headless_push_click(20, 8 + 15 + 1);
            headless_push_click(20, 8 + 8 + 1);
        }
        headless_type("x");
        headless_push_click(20, 9);  // Quit
        ASSERT_TRUE(edit_chapter(doc, 15)) << c.name;
        EXPECT_EQ(doc[size_t((c.page_after - 1) * 15 + 1)], "x") << c.name;
    }
}

// A failed save keeps the editor open with the text; the user may make
// room and leave again. A second failure puts the text into a rescue file,
// names it, and closes the editor; the old file is never touched.
TEST_F(PageEditorTest, FailedSaveKeepsTheEditorOpenUntilSavedOrRescued) {
    struct Case {
        const char* name;
        int failing_writes;
        bool rescued;
    };
    const Case cases[] = {{"room made after the first box", 1, false}, {"failed twice", 2, true}};
    for (const Case& c : cases) {
        put("AT.N1", "alt\r\n");
        std::filesystem::remove_all(root + "/user/.local/state");
        dos_inject_write_fault(28, c.failing_writes);  // ENOSPC
        headless_type("neu ");
        headless_push_key(keys::esc);
        headless_push_key(keys::esc);  // closes the error box: the editor is still there
        std::vector<std::string> doc;
        EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N1")) << c.name;
        EXPECT_NE(headless_dump().find("3. Reisen"), std::string::npos) << c.name << "\n" << headless_dump();
        EXPECT_EQ(get("AT.N1"), "alt\r\n") << c.name;
        close_everything_open();

        put("AT.N1", "alt\r\n");
        dos_inject_write_fault(28, c.failing_writes);
        headless_type("neu ");
        headless_push_keys({keys::esc, keys::esc, keys::esc});  // leave, box, leave again
        if (c.rescued) headless_push_key(keys::esc);            // the box naming the rescue file
        ASSERT_TRUE(edit_chapter(doc, 15, "C:\\AT.N1")) << c.name;
        dos_inject_write_fault(0);
        EXPECT_EQ(doc[1], "neu alt") << c.name;
        EXPECT_EQ(window_depth(), 0) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
        if (c.rescued) {
            EXPECT_EQ(get("AT.N1"), "alt\r\n") << c.name;
            EXPECT_EQ(editor_outcome.save_error, 61) << c.name;
            ASSERT_FALSE(editor_outcome.rescue_path.empty()) << c.name;
            EXPECT_EQ(editor_outcome.rescue_path.rfind(root + "/user/.local/state/gedan/AT.N1-", 0), 0u);
            EXPECT_EQ(TempHome::get(editor_outcome.rescue_path), "neu alt\r\n") << c.name;
        } else {
            EXPECT_EQ(get("AT.N1"), "neu alt\r\n") << c.name;
            EXPECT_EQ(editor_outcome.save_error, 0) << c.name;
        }
    }
}

// The box of the second failure names the rescue file.
TEST_F(PageEditorTest, TheSecondFailedSaveNamesTheRescueFile) {
    dos_inject_write_fault(28, 2);
    headless_type("Text");
    headless_push_keys({keys::esc, keys::esc, keys::esc});
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N2"));  // waits in the second box
    dos_inject_write_fault(0);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find("Die Diskette ist voll!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Der Text steht jetzt in:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("AT.N2-"), std::string::npos) << screen;
}

// Opening and leaving without a change writes nothing: an unusual file stays
// byte for byte, and a read-only one is not even tried.
TEST_F(PageEditorTest, LeavingWithoutAChangeWritesNothing) {
    const std::string unusual = std::string(80, 'x') + "\r\n\x1a\x00\xff" + std::string(3000, '\x01');
    put("AT.N1", unusual);
    headless_push_key(keys::down);
    headless_push_key(keys::esc);
    std::vector<std::string> doc;
    ASSERT_TRUE(edit_chapter(doc, 15, "C:\\AT.N1"));
    EXPECT_EQ(get("AT.N1"), unusual);
    EXPECT_FALSE(editor_outcome.changed);
    EXPECT_EQ(listing(home), std::vector<std::string>{"AT.N1"});
}

// A save that fails is told in the error box naming the file, not lost in silence.
TEST_F(PageEditorTest, FailedSaveShowsTheErrorBoxWithTheFileName) {
    dos_inject_write_fault(28);
    headless_type("Text");
    headless_push_key(keys::esc);
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N2"));  // waits in the box
    dos_inject_write_fault(0);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\AT.N2"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Die Diskette ist voll!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("3. Reisen"), std::string::npos) << "shown before the editor closes\n" << screen;
    EXPECT_EQ(errors.current_file_name, "C:\\AT.N2");
}

// A block write that fails shows the error box naming the block file, and
// no notice of a saved page.
TEST_F(PageEditorTest, FailedBlockWriteShowsTheErrorBoxInsteadOfTheNotice) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[1] = "Block";
    dos_inject_write_fault(28);
    keys({kCtrlK, letter('w')});
    EXPECT_FALSE(edit_chapter(doc, 15));  // waits in the box
    dos_inject_write_fault(0);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\PAX.ABL"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Seite gesichert"), std::string::npos) << screen;
    EXPECT_FALSE(exists("PAX.ABL"));
}

// Every pass of the editor opens the current line with the cursor at its
// start, whatever key ended the pass before.
TEST_F(PageEditorTest, EachPassStartsAtTheStartOfTheLine) {
    struct Case {
        const char* name;
        std::vector<Key> between;
    };
    const Case cases[] = {
        {"F2", {keys::f2}},
        {"Ctrl+K with a second key of no command", {kCtrlK, letter('q')}},
        {"Alt+W with a second key of no command", {kAltW, letter('z')}},
        {"down and up", {keys::down, keys::up}},
        {"next page and back", {keys::pgdn, keys::pgup}},
        {"help", {keys::f1, keys::esc}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        headless_type("abc");
        headless_push_keys(c.between);
        headless_type("X");
        headless_push_key(keys::esc);
        ASSERT_TRUE(edit_chapter(doc, 15)) << c.name;
        EXPECT_EQ(doc[1], "Xabc") << c.name;
    }
}

// The rescue file holds the chapter as its file would stand: with the
// lines beyond its 18 pages and what follows a ^Z.
TEST_F(PageEditorTest, TheRescueFileHoldsWhatLiesBeyondThePages) {
    std::string rest;
    for (int i = 271; i <= 300; ++i) rest += "Zeile " + std::to_string(i) + "\r\n";
    const std::string after_eof =
        "\x1a"
        "danach";
    struct Case {
        const char* name;
        std::string file, expected;
    };
    std::string pages = "Zeile 1\r\n";
    for (int i = 2; i <= 270; ++i) pages += "Zeile " + std::to_string(i) + "\r\n";
    const Case cases[] = {
        {"lines beyond the pages", pages + rest, "neu " + pages + rest},
        {"a ^Z after a short chapter", "Zeile 1\r\n" + after_eof, "neu Zeile 1\r\n" + after_eof},
    };
    for (const Case& c : cases) {
        put("AT.N1", c.file);
        std::filesystem::remove_all(root + "/user/.local/state");
        dos_inject_write_fault(28, 2);
        headless_type("neu ");
        headless_push_keys({keys::esc, keys::esc, keys::esc, keys::esc});
        std::vector<std::string> doc;
        ASSERT_TRUE(edit_chapter(doc, 15, "C:\\AT.N1")) << c.name;
        dos_inject_write_fault(0);
        EXPECT_EQ(get("AT.N1"), c.file) << c.name;
        ASSERT_FALSE(editor_outcome.rescue_path.empty()) << c.name;
        EXPECT_EQ(TempHome::get(editor_outcome.rescue_path), c.expected) << c.name;
    }
}

// Another program writes the chapter while it is open (Alt+D stands for
// the moment in between).
void change_chapter_on_disk(PageEditor&) {
    std::ofstream(std::string(getenv("GEDAN_HOME")) + "/AT.N3", std::ios::binary) << "von draussen\r\n";
}

// A chapter changed on disk while it is open: leaving asks; keeping both
// leaves the file as changed and the text in a rescue file named in a box,
// overwriting saves the text. Either way neither text is lost.
TEST_F(PageEditorTest, AChapterChangedFromOutsideIsNeverOverwrittenWithoutAsking) {
    struct Case {
        const char* name;
        Key answer;
        bool overwritten;
    };
    const Case cases[] = {
        {"keep both", letter('b'), false},
        {"Esc keeps both", keys::esc, false},
        {"overwrite", letter('d'), true},
    };
    for (const Case& c : cases) {
        put("AT.N3", "alt\r\n");
        std::filesystem::remove_all(root + "/user/.local/state");
        headless_type("neu ");
        headless_push_keys({kAltD, keys::esc});
        std::vector<std::string> doc;
        EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N3", change_chapter_on_disk)) << c.name;  // waits in the question
        std::string screen = headless_dump();
        EXPECT_NE(headless_row_utf8(6).find("ACHTUNG: Datei inzwischen geändert"), std::string::npos) << screen;
        EXPECT_NE(screen.find("Beide behalten (Text in Rettungsdatei)"), std::string::npos) << screen;
        EXPECT_NE(screen.find("Datei überschreiben"), std::string::npos) << screen;
        close_everything_open();

        put("AT.N3", "alt\r\n");
        headless_type("neu ");
        headless_push_keys({kAltD, keys::esc, c.answer});
        if (!c.overwritten) headless_push_key(keys::esc);  // the box naming the rescue file
        doc.clear();
        ASSERT_TRUE(edit_chapter(doc, 15, "C:\\AT.N3", change_chapter_on_disk)) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
        std::vector<std::string> rescues = listing(root + "/user/.local/state/gedan");
        if (c.overwritten) {
            EXPECT_EQ(get("AT.N3"), "neu alt\r\n") << c.name;
            ASSERT_EQ(rescues.size(), 1u) << c.name << ": the other program's text is kept";
            EXPECT_EQ(TempHome::get(root + "/user/.local/state/gedan/" + rescues[0]), "von draussen\r\n");
        } else {
            EXPECT_EQ(get("AT.N3"), "von draussen\r\n") << c.name;
            EXPECT_TRUE(editor_outcome.kept_outside_change) << c.name;
            ASSERT_EQ(rescues.size(), 1u) << c.name;
            EXPECT_EQ(TempHome::get(editor_outcome.rescue_path), "neu alt\r\n") << c.name;
        }
    }
}

// Another program rewrites the chapter in place with its old length and
// times (touch -r) while it is open.
void rewrite_chapter_in_place(PageEditor&) {
    rewrite_in_place(std::string(getenv("GEDAN_HOME")) + "/AT.N3", "ALT\r\n");
}

TEST_F(PageEditorTest, AChapterRewrittenInPlaceWithItsOldTimeAsksToo) {
    put("AT.N3", "alt\r\n");
    headless_type("neu ");
    headless_push_keys({kAltD, keys::esc});
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N3", rewrite_chapter_in_place));  // waits in the question
    std::string screen = headless_dump();
    EXPECT_NE(headless_row_utf8(6).find("ACHTUNG: Datei inzwischen geändert"), std::string::npos) << screen;
    EXPECT_EQ(get("AT.N3"), "ALT\r\n");
}

int no_room_signals = 0;
void count_no_room() { ++no_room_signals; }

// A full memo line takes no key that has no room: the signal sounds and the
// line stays as it was, in insert and in overwrite mode.
TEST_F(PageEditorTest, AFullLineTakesNoKeyWithoutRoom) {
    const std::string full(63, 'a');
    struct Case {
        const char* name;
        std::vector<Key> before;
        std::string line;
        int signals;
    };
    const Case cases[] = {
        {"insert at the start", {}, full, 1},
        {"insert in the middle", {keys::right, keys::right}, full, 1},
        {"insert at the end", {keys::end}, full, 1},
        {"overwrite at the end", {keys::ins, keys::end}, full, 1},
        {"overwrite at the start", {keys::ins}, "z" + full.substr(1), 0},
    };
    set_no_room_signal(count_no_room);
    for (const Case& c : cases) {
        no_room_signals = 0;
        std::vector<std::string> memo(18);
        memo[1] = full;
        memo[2] = "zwei";
        headless_push_keys(c.before);
        headless_type("z");
        headless_push_key(keys::esc);
        OutputProfile p;
        run_page_editor("", " Memo aendern ", memo, 1, 15, 63, 1, 2, 0x19, 0x1F, 0x1B, p);
        EXPECT_EQ(memo[1], c.line) << c.name;
        EXPECT_EQ(memo[2], "zwei") << c.name;
        EXPECT_EQ(no_room_signals, c.signals) << c.name;
    }
    set_no_room_signal([] { play_sound(sound_error); });
}

// Ctrl+N asks before a last line with text drops off the page; on the last
// line itself it only empties that line, without a question.
TEST_F(PageEditorTest, CtrlNAsksBeforeTheLastLineDropsOff) {
    struct Case {
        const char* name;
        bool last_has_text;
        int line;
        std::vector<Key> answer;
        std::string line2, line15;
    };
    const Case cases[] = {
        {"second answer inserts", true, 2, {letter('Z')}, "", "Z14"},
        {"first answer keeps the page", true, 2, {letter('n')}, "Z2", "Z15"},
        {"Esc keeps the page", true, 2, {keys::esc}, "Z2", "Z15"},
        {"overwrite mode asks the same", true, 2, {letter('Z')}, "", "Z14"},
        {"an empty last line needs no question", false, 2, {}, "", "Z14"},
        {"on the last line only that line empties", true, 15, {}, "Z2", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> doc(18 * 15 + 1);
        for (int i = 1; i <= 15; ++i) doc[size_t(i)] = "Z" + std::to_string(i);
        if (!c.last_has_text) doc[15].clear();
        if (std::string(c.name).find("overwrite") != std::string::npos) headless_push_key(keys::ins);
        for (int i = 1; i < c.line; ++i) headless_push_key(keys::down);
        headless_push_key(kCtrlN);
        headless_push_keys(c.answer);
        headless_push_key(keys::esc);  // a question that was not asked would take it
        ASSERT_TRUE(edit_chapter(doc, 15)) << c.name;
        EXPECT_EQ(doc[2], c.line2) << c.name;
        EXPECT_EQ(doc[15], c.line15) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
        EXPECT_EQ(doc[16], "") << c.name << ": the next page is not touched";
    }
}

// Neither the file nor a rescue file takes the text: the first failure is
// told, the second with the rescue's own error, and then the question; the
// first answer goes on editing, the second closes without the text and the
// file stays as it was.
TEST_F(PageEditorTest, WhenNothingCanBeWrittenLeavingAsksInsteadOfTrapping) {
    put("AT.N1", "alt\r\n");
    TempHome::put(root + "/blocked", "");  // a file where each rescue place would be
    setenv("XDG_STATE_HOME", (root + "/blocked/state").c_str(), 1);
    setenv("HOME", (root + "/blocked").c_str(), 1);
    const char* old_tmp = getenv("TMPDIR");
    const std::string saved_tmp = old_tmp ? old_tmp : "";
    setenv("TMPDIR", (root + "/blocked").c_str(), 1);
    struct PutTmpBack {
        bool had;
        std::string value;
        ~PutTmpBack() {
            if (had) setenv("TMPDIR", value.c_str(), 1);
            else unsetenv("TMPDIR");
        }
    } put_tmp_back{old_tmp != nullptr, saved_tmp};
    dos_inject_write_fault(28, 100);
    headless_type("neu ");
    headless_push_keys({keys::esc, keys::esc});  // first failure and its box
    headless_push_key(keys::esc);                // second failure, the rescue failed too
    std::vector<std::string> doc;
    EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N1"));
    std::string screen = headless_dump();
    EXPECT_NE(screen.find("Auch eine Rettungsdatei ging nicht:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Der Zugriff ist gesperrt!"), std::string::npos) << "the rescue's own error\n" << screen;
    close_everything_open();
    put("AT.N1", "alt\r\n");
    dos_inject_write_fault(28, 100);
    headless_type("neu ");
    headless_push_keys({keys::esc, keys::esc, keys::esc, keys::esc});  // ... and its box
    doc.clear();
    EXPECT_FALSE(edit_chapter(doc, 15, "C:\\AT.N1"));
    screen = headless_dump();
    EXPECT_NE(headless_row(6).find("ACHTUNG"), std::string::npos) << "the question's frame on row 6\n" << screen;
    EXPECT_NE(screen.find("Weiter bearbeiten"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Text verwerfen (Textverlust)"), std::string::npos) << screen;
    close_everything_open();

    struct Case {
        const char* name;
        std::vector<Key> answers;
    };
    const Case cases[] = {
        {"second answer at once", {letter('v')}},
        {"first answer, then Esc, the box and the second", {letter('w'), keys::esc, keys::esc, letter('v')}},
        {"Esc in the question goes on editing", {keys::esc, keys::esc, keys::esc, letter('v')}},
    };
    for (const Case& c : cases) {
        put("AT.N1", "alt\r\n");
        dos_inject_write_fault(28, 100);
        headless_type("neu ");
        headless_push_keys({keys::esc, keys::esc, keys::esc, keys::esc});
        headless_push_keys(c.answers);
        doc.clear();
        ASSERT_TRUE(edit_chapter(doc, 15, "C:\\AT.N1")) << c.name;
        dos_inject_write_fault(0);
        EXPECT_EQ(get("AT.N1"), "alt\r\n") << c.name;
        EXPECT_EQ(doc[1], "alt") << c.name << ": the caller keeps the text as it was";
        EXPECT_TRUE(editor_outcome.discarded) << c.name;
        EXPECT_EQ(window_depth(), 0) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
    }
}

// Opened with 15-line pages, a chapter written with 42-line pages keeps
// every line when the editor is left.
TEST_F(PageEditorTest, OpeningAndLeavingAChapterNeverLosesALine) {
    std::string bytes;
    for (int i = 1; i <= 700; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    put("AT.N3", bytes);
    std::vector<std::string> doc;
    headless_push_key(keys::esc);
    ASSERT_TRUE(edit_chapter(doc, 15, "C:\\AT.N3"));
    EXPECT_EQ(get("AT.N3"), bytes);
}

}  // namespace
