// Alt+E: a document out to the user's editor and back. The text's way out
// and in as tables, then the command on the headless screen with small
// shell scripts as the editor.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "editor/outside.h"
#include "editor_fixture.h"
#include "platform/process/process.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

// A document of pages of lines (element 0 unused).
std::vector<std::string> document_of(int pages, int lines, const std::vector<std::pair<int, std::string>>& text) {
    // Line l of page p sits at index (p - 1) * lines + l, so with four lines to a page index 9 is
    // the first line of page 3.
    std::vector<std::string> doc(size_t(pages * lines) + 1);
    for (const auto& [i, line] : text) doc[size_t(i)] = line;
    return doc;
}

TEST(OutsideText, PagesUpToTheirLastTextWithAFormFeedLineBetween) {
    auto doc = document_of(3, 4,
                           {{1, "Erste  "},
                            {3,
                             "Stra\xE1"
                             "e \xF0 \x10"},
                            {9, "Dritte"}});
    EXPECT_EQ(outside_text(doc, 3, 4), "Erste\n\nStraße ≡ ►\n\f\n\f\nDritte\n");
}

// On two-line pages "drei" and its empty line make page 3, the other empty line and "vier" make
// page 4. Page 1 has no text, so the output starts with a form feed line at once. Taken back, the
// lines past the last page must land in beyond with their empty lines, or "vier" would move up.
TEST(OutsideText, TheRestBeyondTheLastPageFollowsAsFurtherPages) {
    auto doc = document_of(2, 2, {{4, "zwei"}});
    const std::string text = outside_text(doc, 2, 2, {"drei", "", "", "vier"});
    EXPECT_EQ(text, "\f\n\nzwei\n\f\ndrei\n\f\n\nvier\n");
    OutsideTake take = take_outside_text(text, 2, 2, 66);
    EXPECT_EQ(take.lines, doc);
    EXPECT_EQ(take.beyond, (std::vector<std::string>{"drei", "", "", "vier"}));
}

TEST(OutsideText, ComesBackAsItWent) {
    // Every byte a line can hold, box characters and the glyphs of the control range too.
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != ' ') all += char(c);
    std::vector<std::pair<int, std::string>> text;
    for (size_t at = 0, i = 1; at < all.size(); at += 60, i += 2) text.emplace_back(int(i), all.substr(at, 60));
    auto doc = document_of(2, 6, text);
    OutsideTake take = take_outside_text(outside_text(doc, 2, 6), 2, 6, 66);
    EXPECT_EQ(take.lines, doc);
    EXPECT_TRUE(take.beyond.empty());
    // The counters are unsigned, so a sum of 0 means that none of them counted anything.
    EXPECT_EQ(take.replaced + take.wrapped + take.moved, 0u);
}

// The three counters count different things: replaced counts characters of the incoming text,
// wrapped counts incoming lines that were too wide, and moved counts lines pushed onto the next
// page.
struct TakeCase {
    const char* name;
    std::string utf8;
    std::vector<std::string> lines;  // from element 1, the rest empty
    std::vector<std::string> beyond;
    size_t replaced, wrapped, moved;
};

TEST(OutsideText, TakenBackThroughTheNearestCharactersWrappedAndPaged) {
    const std::string long_line = "eins zwei drei vier fünf sechs sieben acht";  // 42 characters
    // All cases run on three pages of three lines, 21 columns wide. The first counts 4 for the two
    // quotes, the dash and the euro sign, which counts once although it becomes three letters; ü
    // and ß have bytes of their own and count nothing. The 42-character line becomes three lines
    // but counts as one wrapped. Of five lines on page 1 the last two move to page 2, and the form
    // feed after them still puts "x" on page 3, element 7.
    const TakeCase cases[] = {
        {"nearest characters",
         "„Grüße“ – €\n",
         {"\"Gr\x81\xE1"
          "e\" - EUR"},
         {},
         4,
         0,
         0},
        {"CR LF and a last line without LF", "a\r\nb", {"a", "b"}, {}, 0, 0, 0},
        {"tabs to every eighth column", "a\tb\n", {"a       b"}, {}, 0, 0, 0},
        {"wrapped at the last blank",
         long_line + "\n",
         {"eins zwei drei vier", "f\x81nf sechs sieben", "acht"},
         {},
         0,
         1,
         0},
        {"a word wider than the line at the line's end",
         "abcdefghijklmnopqrstuvwxyz0123\n",
         {"abcdefghijklmnopqrstu", "vwxyz0123"},
         {},
         0,
         1,
         0},
        {"form feeds cut pages", "a\n\fb\n\f\nc\n", {"a", "", "", "b", "", "", "c"}, {}, 0, 0, 0},
        {"a full page goes on on the next", "1\n2\n3\n4\n5\n\fx\n", {"1", "2", "3", "4", "5", "", "x"}, {}, 0, 0, 2},
        {"past the last page", "\f\f\fzu viel\n\n", {}, {"zu viel"}, 0, 0, 0},
        {"controls and broken UTF-8 become ?",
         "a\x01"
         "b\xFF\n",
         {"a?b?"},
         {},
         2,
         0,
         0},
    };
    for (const TakeCase& c : cases) {
        OutsideTake take = take_outside_text(c.utf8, 3, 3, 21);
        // Ten elements are the unused first one and 3 * 3 lines. Comparing the whole vector also
        // catches text that lands on a line where none belongs.
        std::vector<std::string> expected(10);
        for (size_t i = 0; i < c.lines.size(); ++i) expected[i + 1] = c.lines[i];
        EXPECT_EQ(take.lines, expected) << c.name;
        EXPECT_EQ(take.beyond, c.beyond) << c.name;
        EXPECT_EQ(take.replaced, c.replaced) << c.name;
        EXPECT_EQ(take.wrapped, c.wrapped) << c.name;
        EXPECT_EQ(take.moved, c.moved) << c.name;
    }
}

// A count of zero is left out of the notice, the others are joined by a comma, and each picks
// singular or plural for itself. With all three at zero the plain notice stands alone.
TEST(OutsideText, NoticeNamesWhatChanged) {
    OutsideTake take;
    EXPECT_EQ(outside_take_notice(take), "Text übernommen"_cp);
    take.replaced = 3;
    take.wrapped = 2;
    EXPECT_EQ(outside_take_notice(take), "3 Zeichen ersetzt, 2 Zeilen umbrochen");
    take.replaced = 0;
    take.wrapped = 1;
    take.moved = 1;
    EXPECT_EQ(outside_take_notice(take), "1 Zeile umbrochen, 1 Zeile auf die nächste Seite"_cp);
}

TEST(UserEditor, VisualThenEditorThenViAsWords) {
    // Both variables are cleared first because whoever runs the tests may have them set, and then
    // "vi" would not be the answer.
    unsetenv("VISUAL");
    unsetenv("EDITOR");
    EXPECT_EQ(user_editor_words(), (std::vector<std::string>{"vi"}));
    setenv("EDITOR", "  code  -w\t--new-window ", 1);
    EXPECT_EQ(user_editor_words(), (std::vector<std::string>{"code", "-w", "--new-window"}));
    // A VISUAL holding only blanks has no words and counts as not set, so EDITOR decides.
    setenv("VISUAL", " ", 1);
    EXPECT_EQ(user_editor_words()[0], "code");
    setenv("VISUAL", "nano", 1);
    EXPECT_EQ(user_editor_words(), (std::vector<std::string>{"nano"}));
    // The environment belongs to the whole process, so values left here would reach later tests.
    unsetenv("VISUAL");
    unsetenv("EDITOR");
}

class OutsideEditTest : public EditorTest {
protected:
    std::string run_dir;

    void SetUp() override {
        EditorTest::SetUp();
        run_dir = root + "/run";
        std::filesystem::create_directories(run_dir);
        // The tests look into this directory afterwards for files left behind, so it must be their
        // own and start empty.
        setenv("XDG_RUNTIME_DIR", run_dir.c_str(), 1);
        // VISUAL goes before EDITOR and would keep the test's script from being run.
        unsetenv("VISUAL");
    }

    // A shell script as the editor; $1 is the file.
    void editor_script(const std::string& body) {
        const std::string path = root + "/editor.sh";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before anything can start it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        setenv("EDITOR", path.c_str(), 1);
    }

    // Chapter 3 on 15-line pages: a line on page 1, two on page 2.
    std::string chapter_bytes() {
        // "Seite eins" and fourteen lines of one blank fill the 15 lines of page 1, which makes
        // "Zweite Seite" the 16th line of the file and the first of page 2.
        std::string bytes = "Seite eins\r\n";
        for (int i = 2; i <= 15; ++i) bytes += " \r\n";
        return bytes + "Zweite Seite\r\nZeile zwei\r\n";
    }

    // Returns true when the editor was left, false when the keys ran out while it was still open;
    // the screen then shows where it stopped. The document starts empty, its text comes from
    // AT.N3, so that file has to be put there first.
    bool edit(std::initializer_list<Key> keys) {
        for (Key k : keys) headless_push_key(k);
        OutputProfile p = notebook_profile();
        std::vector<std::string> doc(size_t(18 * 15) + 1);
        try {
            run_page_editor("C:\\AT.N3", "3. Reisen", doc, 18, 15, 66, 2, 2, 0x19, 0x1F, 0x1B, p);
        } catch (const HeadlessScriptExhausted&) {
            return false;
        }
        return true;
    }

    // Looks at one row at a time, so text broken over two rows is not found. Umlauts must be given
    // as CP437 bytes.
    bool screen_has(const std::string& cp437_text) {
        for (int r = 1; r <= 25; ++r)
            if (headless_row(r).find(cp437_text) != std::string::npos) return true;
        return false;
    }

    bool run_dir_empty() { return std::filesystem::is_empty(run_dir); }
};

const Key kAltE{0, 18}, kCtrlU{21, 22};

// The script appends two lines to page 2: the line before the second form feed.
const char kAppendToPageTwo[] =
    "awk 'BEGIN { n = 0 } /^\\f$/ { n++; if (n == 2) { print \"„Grüße“ – €\"; print \"%s\" } } { print }' \"$1\" > "
    "\"$1.neu\" && mv \"$1.neu\" \"$1\"";

// Each word with its blank takes 6 characters, so 20 words make exactly 120 and the last character
// is a blank. Without it 119 remain, which need two lines at a width of 66.
std::string long_line() {
    std::string s;
    for (int i = 0; s.size() < 120; ++i) s += "Wort" + std::to_string(i % 10) + " ";
    return s.substr(0, 120);
}

TEST_F(OutsideEditTest, ScriptsLinesComeBackConvertedAndWrappedAndAreSavedOnLeaving) {
    put("AT.N3", chapter_bytes());
    char script[512];
    // The script text is itself the format and its single %s takes the long line; any other
    // percent sign in it would have to be doubled.
    std::snprintf(script, sizeof script, kAppendToPageTwo, long_line().c_str());
    editor_script(script);
    // Without Esc the editor stays open, so the screen can be checked while the file must still
    // hold the old bytes.
    ASSERT_FALSE(edit({kAltE}));
    EXPECT_TRUE(
        screen_has("\"Gr\x81\xE1"
                   "e\" - EUR"))
        << headless_dump();
    EXPECT_EQ(get("AT.N3"), chapter_bytes()) << "unsaved until left";
    EXPECT_TRUE(run_dir_empty());

    // This run reads the unchanged file again, so the script's two lines are added once and not
    // twice.
    ASSERT_TRUE(edit({kAltE, keys::esc}));
    std::vector<std::string> lines = file_lines("AT.N3");
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines[15], "Zweite Seite");
    EXPECT_EQ(lines[16], "Zeile zwei");
    // Index 17 counts from 0: 15 lines of page 1, two of page 2, then the first line the script
    // added.
    EXPECT_EQ(lines[17],
              "\"Gr\x81\xE1"
              "e\" - EUR");
    std::vector<std::string> wrapped = wrap_line(rtrim(long_line()), 66);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(lines[18], wrapped[0]);
    EXPECT_EQ(lines[19], wrapped[1]);
    EXPECT_LE(lines[18].size(), 66u);
    EXPECT_TRUE(run_dir_empty());
}

TEST_F(OutsideEditTest, CtrlUTakesTheWholeOutsideEditBack) {
    put("AT.N3", chapter_bytes());
    char script[512];
    std::snprintf(script, sizeof script, kAppendToPageTwo, long_line().c_str());
    editor_script(script);
    // A single Ctrl+U must undo both added lines and the wrapping together, since the outside edit
    // counts as one step.
    ASSERT_TRUE(edit({kAltE, kCtrlU, keys::esc}));
    EXPECT_EQ(get("AT.N3"), chapter_bytes());
}

TEST_F(OutsideEditTest, AFailingMissingOrIdleEditorChangesNothingAndSaysWhy) {
    struct Case {
        const char* editor;  // script body, or a program name when it starts with "!"
        const char* box;
    } cases[] = {
        {"echo verdorben > \"$1\"; exit 1", "endete mit Status 1"},
        {"!/nonexistent/editor -w", "nicht zu finden"},
        {"true", "nicht ge\x84ndert"},
    };
    for (const Case& c : cases) {
        put("AT.N3", chapter_bytes());
        if (c.editor[0] == '!') setenv("EDITOR", c.editor + 1, 1);
        else editor_script(c.editor);
        ASSERT_FALSE(edit({kAltE})) << c.editor;
        EXPECT_TRUE(screen_has(c.box)) << c.editor << "\n" << headless_dump();
        EXPECT_TRUE(run_dir_empty()) << c.editor;
        // The exception left the first run with its box still open, so screen and keyboard are
        // cleared before the second run, where Enter answers the box and Esc leaves the editor.
        close_everything_open();
        flush_keyboard();
        ASSERT_TRUE(edit({kAltE, keys::enter, keys::esc})) << c.editor;
        EXPECT_EQ(get("AT.N3"), chapter_bytes()) << c.editor;
    }
}

TEST_F(OutsideEditTest, TheFileIsPrivateAndHoldsEveryPage) {
    put("AT.N3", chapter_bytes());
    // The mode is read while the editor runs, and both results are moved out to root. The slash
    // after root makes mv fail if that is not a directory.
    editor_script("stat -c %a \"$1\" > \"$1.mode\"; cp \"$1\" \"$1.copy\"; mv \"$1.mode\" \"$1.copy\" " +
                  std::string("\"") + root + "/\"");
    ASSERT_TRUE(edit({kAltE, keys::enter, keys::esc}));
    std::string mode, copy;
    for (const auto& e : std::filesystem::directory_iterator(root)) {
        // The script builds its names from $1, which the test does not know, so the two files are
        // recognised by their endings.
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename();
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (name.size() > 5 && name.ends_with(".mode")) mode = bytes;
        if (name.ends_with(".copy")) copy = bytes;
    }
    EXPECT_EQ(mode, "600\n");
    std::string expected = "Seite eins\n\f\nZweite Seite\nZeile zwei\n";
    // Empty pages at the end are kept too: 16 more form feed lines, with the one after page 1 17
    // separators for 18 pages.
    for (int p = 3; p <= 18; ++p) expected += "\f\n";
    EXPECT_EQ(copy, expected);
}

// A chapter written on 42-line pages, opened on 15-line ones: its file goes
// on past the 18th page, and those pages travel along.
TEST_F(OutsideEditTest, PagesPastTheEighteenthGoAlongAndComeBackAsTheFilesRest) {
    // 756 lines are 18 pages of 42. On 15-line pages the 18 pages hold 270 of them, and 486 are
    // left as the rest.
    std::string bytes;
    for (int i = 1; i <= 756; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
    put("AT.N3", bytes);
    // Page 1 changed, the rest as it was: the rest stays the old file's, byte for byte.
    editor_script("sed -i 's/^Zeile 1$/Zeile eins/' \"$1\"");
    ASSERT_TRUE(edit({kAltE, keys::esc}));
    std::string expected = "Zeile eins\r\n" + bytes.substr(std::string("Zeile 1\r\n").size());
    EXPECT_EQ(get("AT.N3"), expected);

    // A line after the last page: the rest now ends with it.
    put("AT.N3", bytes);
    editor_script("printf 'ganz neu\\n' >> \"$1\"");
    ASSERT_TRUE(edit({kAltE, keys::esc}));
    EXPECT_EQ(get("AT.N3"), bytes + "ganz neu\r\n");

    // Ctrl+U takes the rest back too: the file is not written at all.
    put("AT.N3", bytes);
    // The appending script is still the editor here, so there is a changed rest to take back.
    ASSERT_TRUE(edit({kAltE, kCtrlU, keys::esc}));
    EXPECT_EQ(get("AT.N3"), bytes);

    // The rest emptied: the file ends with the 270 lines of the 18 pages.
    put("AT.N3", bytes);
    // The 18th form feed opens page 19; printing stops there, which removes the whole rest and
    // keeps the pages before it.
    editor_script("awk 'BEGIN { n = 0 } /^\\f$/ { n++ } n < 18 { print }' \"$1\" > \"$1.neu\" && mv \"$1.neu\" \"$1\"");
    ASSERT_TRUE(edit({kAltE, keys::esc}));
    std::string first;
    for (int i = 1; i <= 270; ++i) first += "Zeile " + std::to_string(i) + "\r\n";
    EXPECT_EQ(get("AT.N3"), first);
}

TEST_F(OutsideEditTest, AMemoLongerThanItsPageIsNotTakenButRescued) {
    put("AT.NRT", "Memo\r\n");
    // "Memo" and 20 numbers make 21 lines for a page of 15. The box then waits for a key the
    // script does not have, hence the expected exception, and the old file must stay untouched.
    editor_script("seq 1 20 >> \"$1\"");
    headless_push_key(kAltE);
    OutputProfile p;
    std::vector<std::string> memo(18);
    EXPECT_THROW(run_page_editor("C:\\AT.NRT", " Memo aendern ", memo, 1, 15, 63, 1, 2, 0x19, 0x1F, 0x1B, p),
                 HeadlessScriptExhausted);
    EXPECT_TRUE(screen_has("l\x84nger als 1 Seite")) << headless_dump();
    EXPECT_TRUE(screen_has("Er liegt in")) << headless_dump();
    EXPECT_EQ(get("AT.NRT"), "Memo\r\n");
    EXPECT_TRUE(run_dir_empty());
}

TEST_F(OutsideEditTest, TheCardEditorKeepsItsLines) {
    headless_push_key(kAltE);
    headless_push_key(keys::esc);
    OutputProfile p;
    std::vector<std::string> lines(5);
    // Nothing catches the exception here: if Alt+E opened a box that used up the Esc, the keys
    // would run out and the test would fail.
    run_page_editor("", "Karte", lines, 1, 4, 54, 2, 2, 0x19, 0x1F, 0x1B, p);
    EXPECT_TRUE(run_dir_empty());
}

}  // namespace
