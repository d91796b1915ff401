// Alt+W S in the page editor: where the search starts, that it runs over
// the pages to the end without wrapping, and what it shows.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "editor/find.h"
#include "editor_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"

namespace {

const Key kAltW{0, 17}, kCtrlS{19, 31};

Key letter(char c) { return Key{uint8_t(c), letter_scan(c)}; }

std::string hit_text(EditorHit h) {
    return h.page == 0 ? "none"
                       : std::to_string(h.page) + "/" + std::to_string(h.line) + "/" + std::to_string(h.column);
}

TEST(FindInDocument, FromAPlaceToTheEndAcrossPagesWithoutWrapping) {
    std::vector<std::string> doc(3 * 15 + 1);
    doc[2] = "Haus und HAUS";    // page 1, line 2, columns 0 and 9
    doc[15 + 7] = "das haus";    // page 2, line 7, column 4
    doc[30 + 15] = "Häuser"_cp;  // page 3, line 15
    const struct {
        EditorHit from;
        std::string term, hit;
    } cases[] = {
        {{1, 1, 0}, "HAUS", "1/2/0"},
        {{1, 2, 0}, "HAUS", "1/2/0"},  // the place itself counts
        {{1, 2, 1}, "HAUS", "1/2/9"},
        {{1, 2, 10}, "HAUS", "2/7/4"},  // on to the next page
        {{2, 7, 5}, "HAUS", "none"},    // nothing after it; no wrap to page 1
        {{3, 1, 0}, "HÄUSER"_cp, "3/15/0"},
        {{1, 2, 99}, "HAUS", "2/7/4"},  // a column past the line's end goes on below
        {{1, 1, 0}, "UND HAUS", "1/2/5"},
        {{1, 1, 0}, "HAUS UND HAUS DAS", "none"},  // never across lines
    };
    for (const auto& c : cases) EXPECT_EQ(hit_text(find_in_document(doc, 15, 3, c.term, c.from)), c.hit) << c.term;
}

class EditorFindTest : public EditorTest {
protected:
    static void push(const std::vector<Key>& ks) { headless_push_keys(ks); }
    static void search(const std::string& term, Key second = letter('s')) {
        headless_push_keys({kAltW, second});
        headless_type(term);
        headless_push_key(keys::enter);
    }
    // Runs the notebook editor until the script ends; the screen then shows where it stopped.
    static void edit(std::vector<std::string>& doc) {
        OutputProfile p = notebook_profile();
        doc.resize(18 * 15 + 1);
        try {
            run_page_editor("", "3. Reisen", doc, 18, 15, 66, 2, 2, 0x19, 0x1F, 0x1B, p);
        } catch (const HeadlessScriptExhausted&) {}
    }
    static bool shows_page(int page) {
        return headless_row(3).find(" 3. Reisen / " + std::to_string(page) + " / 18 ") != std::string::npos;
    }
};

TEST_F(EditorFindTest, FromPageOneToAWordOnPageSevenWithTheCursorOnIt) {
    std::vector<std::string> doc(18 * 15 + 1);
    doc[6 * 15 + 3] = "ein Zauberwort hier";
    search("zauberwort");
    edit(doc);
    EXPECT_TRUE(shows_page(7)) << headless_row(3);
    EXPECT_EQ(vscreen.cursor_row, 4 + 3 - 1);
    EXPECT_EQ(vscreen.cursor_col, 8 + 4);
    // Typed text goes in where the cursor stands.
    editor_texts = EditorTexts{};
    doc = std::vector<std::string>(18 * 15 + 1);
    doc[6 * 15 + 3] = "ein Zauberwort hier";
    search("ZAUBER", kCtrlS);
    headless_type("*");
    push({keys::esc});
    edit(doc);
    EXPECT_EQ(doc[6 * 15 + 3], "ein *Zauberwort hier");
}

// The box shows the last term again, so Enter searches on. (The notice for
// nothing found stands only for its second; the end-to-end tests see it.)
TEST_F(EditorFindTest, EachSearchStartsOneCharacterAfterTheLastHitAndStopsAtTheEnd) {
    const struct { int searches, page, column; } cases[] = {{1, 1, 0}, {2, 1, 1}, {3, 3, 1}, {4, 3, 1}, {6, 3, 1}};
    for (const auto& c : cases) {
        editor_texts = EditorTexts{};
        std::vector<std::string> doc(18 * 15 + 1);
        doc[1] = "aa";
        doc[2 * 15 + 1] = "xa";
        search("a");
        for (int i = 1; i < c.searches; ++i) search("");
        edit(doc);
        EXPECT_TRUE(shows_page(c.page)) << c.searches << headless_row(3);
        EXPECT_EQ(vscreen.cursor_col, 8 + c.column) << c.searches;
        EXPECT_EQ(editor_texts.editor_search, "A");
    }
}

TEST_F(EditorFindTest, AtFirstFromTheCursorAndNothingBeforeIt) {
    const struct {
        const char* name;
        std::vector<Key> before;
        int page, row, column;
    } cases[] = {
        {"from the start of the line", {}, 1, 4, 0},
        {"on the line after the word's start", {keys::right}, 1, 4, 1},
        {"on the next page", {keys::pgdn}, 2, 4, 0},
        {"on a line below", {keys::down}, 1, 5, 0},
    };
    for (const auto& c : cases) {
        editor_texts = EditorTexts{};
        std::vector<std::string> doc(18 * 15 + 1);
        doc[1] = "Wort am Anfang";
        push(c.before);
        search("wort");
        edit(doc);
        EXPECT_TRUE(shows_page(c.page)) << c.name;
        EXPECT_EQ(vscreen.cursor_row, c.row) << c.name;
        EXPECT_EQ(vscreen.cursor_col, 8 + c.column) << c.name;
    }
}

TEST_F(EditorFindTest, TheMemoSearchesItsOnePageOnly) {
    const struct {
        std::string term;
        int row;
    } cases[] = {{"03-05", 4}, {"termin", 6}};  // the stamp lines are not the editor's
    for (const auto& c : cases) {
        editor_texts = EditorTexts{};
        std::vector<std::string> memo(18);
        memo[3] = "Termin";
        memo[16] = "03-05-2026";
        search(c.term);
        OutputProfile p;
        try {
            run_page_editor("", " Memo aendern ", memo, 1, 15, 63, 1, 2, 0x19, 0x1F, 0x1B, p);
        } catch (const HeadlessScriptExhausted&) {}
        EXPECT_EQ(vscreen.cursor_row, c.row) << c.term;
    }
}

}  // namespace
