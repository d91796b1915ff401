// The desktop: the logo's rows and characters, the title line, the frames,
// the help hint and the colours of both sets.
#include <gtest/gtest.h>

#include <set>

#include "frame/desktop.h"
#include "frame/frame_fixture.h"
#include "frame/screen_setup.h"
#include "platform/text/cp437.h"

namespace {

// Single CP437 bytes, the form in which the logo rows and the headless screen hold their text, so
// characters compare directly without conversion.
const char kFull = '\xDB', kDark = '\xB2', kMedium = '\xB1', kLight = '\xB0';

// Ranks grow from dark to light, so a left-to-right scan can check the order with a plain
// comparison. Blanks and outline characters give -1, which the caller must sort out before
// comparing.
int shade_rank(char c) {
    switch (c) {
    case kFull: return 0;
    case kDark: return 1;
    case kMedium: return 2;
    case kLight: return 3;
    default: return -1;
    }
}

std::string without_blanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

std::string run_of(char c, int n) { return std::string(size_t(n), c); }

// Both sums come to 61 columns: 7+15+15+24 and 23+15+15+8. From the first row to the last, each
// boundary between shades has moved 16 columns to the right.
TEST(Logo, FirstAndLastRowsAreTheShadingBands) {
    const auto& rows = logo_rows();
    EXPECT_EQ(rows[0], run_of(kFull, 7) + run_of(kDark, 15) + run_of(kMedium, 15) + run_of(kLight, 24));
    EXPECT_EQ(rows[8], run_of(kFull, 23) + run_of(kDark, 15) + run_of(kMedium, 15) + run_of(kLight, 8));
}

TEST(Logo, EveryRowHas61AllowedCharacters) {
    // The box characters are converted to CP437, one byte each, so the size of a row is also its
    // width in columns.
    const std::string allowed = std::string(" ") + kFull + kDark + kMedium + kLight + "─│┌┐└┘"_cp;
    for (size_t r = 0; r < 9; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const std::string& row = logo_rows()[r];
        EXPECT_EQ(row.size(), 61u);
        for (size_t c = 0; c < row.size(); ++c)
            EXPECT_NE(allowed.find(row[c]), std::string::npos)
                << "column " << c + 1 << " byte " << int(uint8_t(row[c]));
    }
}

// The middle rows carry the letters in outline and keep the shading in
// order from dark to light around them.
TEST(Logo, MiddleRowsHaveOutlinesOverOrderedShading) {
    for (size_t r = 1; r < 8; ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        const std::string& row = logo_rows()[r];
        // last_rank is kept across blanks and outlines, so the shading to the right of a letter is
        // still compared with that to its left. Equal ranks pass; a dark block (1) followed by a
        // full one (0) fails.
        int outlines = 0, last_rank = 0;
        std::set<int> ranks;
        for (char c : row) {
            int rank = shade_rank(c);
            if (rank < 0) {
                if (c != ' ') ++outlines;
                continue;
            }
            EXPECT_GE(rank, last_rank) << "shading runs from dark to light";
            last_rank = rank;
            ranks.insert(rank);
        }
        EXPECT_GE(outlines, 6);
        EXPECT_EQ(ranks.size(), 4u) << "all four shades show";
    }
}

// Each outline character joins the neighbours its arms point to, so the
// letters are closed shapes.
TEST(Logo, OutlinesAreClosed) {
    // Each box character stands in exactly two of these sets, one per arm: "┌" is in down_arm and
    // right_arm, so it needs a partner below and one to its right.
    const std::string up_arm = "│└┘"_cp, down_arm = "│┌┐"_cp, left_arm = "─┐┘"_cp, right_arm = "─┌└"_cp;
    auto has = [](const std::string& set, char c) { return set.find(c) != std::string::npos; };
    const auto& rows = logo_rows();
    for (size_t r = 0; r < 9; ++r)
        for (size_t c = 0; c < 61; ++c) {
            char ch = rows[r][c];
            SCOPED_TRACE("row " + std::to_string(r + 1) + " column " + std::to_string(c + 1));
            if (has(up_arm, ch)) {
                // The edge test comes first, so the row above is not read from row 0; an arm
                // pointing off the logo fails too.
                ASSERT_TRUE(r > 0 && has(down_arm, rows[r - 1][c]));
            }
            if (has(down_arm, ch)) {
                ASSERT_TRUE(r < 8 && has(up_arm, rows[r + 1][c]));
            }
            if (has(left_arm, ch)) {
                ASSERT_TRUE(c > 0 && has(right_arm, rows[r][c - 1]));
            }
            if (has(right_arm, ch)) {
                ASSERT_TRUE(c < 60 && has(left_arm, rows[r][c + 1]));
            }
        }
}

class Desktop : public FrameTest {};

TEST_F(Desktop, LayoutOfTheColourSet) {
    settings.owner_name = "Hans";
    draw_desktop();
    EXPECT_EQ(headless_row(1), std::string(80, kMedium));
    EXPECT_EQ(attr_at(1, 1), 0x7B);
    EXPECT_EQ(row_text(2, 3, 1), "┌"_cp);
    EXPECT_EQ(row_text(4, 78, 1), "┘"_cp);
    EXPECT_EQ(attr_at(2, 3), 0x19) << "frame in the blue scheme";
    EXPECT_NE(headless_row(3).find("DENKWERKZEUG"), std::string::npos);
    EXPECT_NE(headless_row(3).find("Hans"), std::string::npos);
    EXPECT_EQ(attr_at(3, 40), 0x17);
    // The logo fills screen rows 8 to 16 and columns 10 to 70, which makes column 71 the first one
    // beside it.
    for (int r = 0; r < 9; ++r) EXPECT_EQ(row_text(8 + r, 10, 61), logo_rows()[size_t(r)]) << "logo row " << r + 1;
    EXPECT_EQ(attr_at(10, 30), 0x3B);
    EXPECT_NE(attr_at(12, 71), 0x3B) << "the logo's shadow on its right";
    EXPECT_EQ(attr_at(12, 73), 0x3B);
    EXPECT_EQ(attr_at(5, 3), 0x3B) << "blank area behind the logo";
    EXPECT_EQ(row_text(5, 3, 76), std::string(76, ' '));
    EXPECT_EQ(row_text(22, 3, 1), "┌"_cp);
    EXPECT_EQ(row_text(23, 4, 74), std::string(74, ' ')) << "the bar's row is cleared";
    // 14 characters from column 34 end at column 47, leaving 33 columns free on either side.
    std::string hint = "► F1 = Hilfe ◄"_cp;
    EXPECT_EQ(row_text(25, 34, hint.size()), hint);
    EXPECT_EQ(attr_at(25, 34), 0x7B);
}

TEST_F(Desktop, MonochromeSet) {
    // Must be set before drawing, since the fixture's SetUp() resets it to false for each test.
    program.mono_display = true;
    draw_desktop();
    EXPECT_EQ(attr_at(1, 1), 0x70);
    EXPECT_EQ(attr_at(3, 40), 0x07);
    EXPECT_EQ(attr_at(10, 30), 0x70);
    EXPECT_EQ(desktop.menu_current_attr, desktop.menu_chosen_attr);
}

TEST_F(Desktop, TitleLineIsWidenedTo72AndCentred) {
    struct Case {
        std::string owner;
    };
    // "Hans" needs 56 blanks after the 12 letters of the program name, the 40-character name 20.
    // The last owner has double blanks of its own, which is why both sides are stripped before
    // comparing.
    for (const Case& c : std::vector<Case>{{"Hans"}, {std::string(40, 'x')}, {"Anna  und  Otto"}}) {
        SCOPED_TRACE(c.owner);
        settings.owner_name = c.owner;
        std::string title = title_line_text();
        EXPECT_EQ(title.size(), 72u);
        EXPECT_EQ(title.substr(0, 12), "DENKWERKZEUG");
        EXPECT_EQ(without_blanks(title), "DENKWERKZEUG" + without_blanks(c.owner)) << "only blanks are added";
        EXPECT_NE(title.back(), ' ') << "the name ends the title";
        draw_desktop();
        // 72 characters from column 5 end at column 76, so 4 columns stay free at each side of the
        // 80.
        EXPECT_EQ(row_text(3, 5, 72), title);
    }
}

}  // namespace
