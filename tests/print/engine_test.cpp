// The exact bytes of printouts: frames, spacers, margins, codes, sheet filling
// and the printer's 80-column line breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_fixture.h"

namespace {

// Runs a table of print jobs through print_lines and compares the bytes sent, the sheet position
// left behind and the number of open windows. Expected streams are written in UTF-8 with | for a
// line end, and stream_of turns them into the printer's bytes. The sheet line and the column live
// in print_state and outlast a job, so the table test sets both before each case. Further tests
// cover a column carried from one job to the next, plain line feeds and the parsing of control
// code lists.
struct BlockCase {
    const char* what;
    std::vector<std::string> lines;  // UTF-8; element 0 is the title when has_title
    bool has_title;
    // A positive count prints that many items, empty ones included. A negative one looks at as
    // many but stops after the last with text: -4 over "ab", "c", two blanks and an empty line
    // prints two.
    int16_t count;
    // W, the width of the text, is that of the longest item or min_width if that is larger. A
    // page_length of 0 turns the filling of the sheet off.
    int min_width, top_margin, left_margin, blank_lines, page_length;
    std::string start_codes, end_codes, footer;
    // 0 draws no frame, 1 single lines, 2 double lines, and 4 double horizontal with single
    // vertical lines.
    int frame_style;
    // Lines already used on the sheet. It may exceed the page length: with 7 used and a length of
    // 5, the job starts at 2, prints one line and needs two more to fill the sheet.
    int16_t sheet_before;
    std::string expected;  // stream_of form
    int16_t sheet_after;
};

std::string repeat(char c, int n) { return std::string(size_t(n), c); }

// A frame is W plus 2 wide inside. The footer ends one stroke before the right corner and is left
// out when longer than W: with W 3, XYZ is shown and WXYZ is not. Items that run over the sheet
// end go on counting on the next sheet, from 4 over three items to 2 with length 5, but a bottom
// line past the end leaves the count above the length.
const std::vector<BlockCase>& block_cases() {
    static const std::vector<BlockCase> cases = {
        {"two lines framed with title and footer",
         {"T", "Abc", "Defgh"},
         true,
         2,
         0,
         0,
         2,
         0,
         0,
         "",
         "",
         "F",
         1,
         0,
         "  ┌────T──┐|  │ Abc   │|  │ Defgh │|  └─────F─┘|",
         4},
        {"spacers inside a frame",
         {"", "ab"},
         false,
         1,
         0,
         0,
         1,
         1,
         0,
         "",
         "",
         "",
         2,
         0,
         " ╔════╗| ║    ║| ║ ab ║| ║    ║| ╚════╝|",
         5},
        {"spacers without a frame carry no margin, text is padded to W",
         {"Tit", "a", "cde"},
         true,
         2,
         0,
         0,
         3,
         1,
         0,
         "",
         "",
         "",
         0,
         0,
         "   Tit||   a  ||   cde||",
         6},
        {"no frame and no title sends only the lines",
         {"", "x", "yy"},
         false,
         2,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "F",
         0,
         0,
         "x |yy|",
         2},
        {"title longer than W gives a plain top line",
         {"Langer Titel", "ab"},
         true,
         1,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         1,
         0,
         "┌────┐|│ ab │|└────┘|",
         3},
        {"footer of exactly W",
         {"", "abc"},
         false,
         1,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "XYZ",
         1,
         0,
         "┌─────┐|│ abc │|└─XYZ─┘|",
         3},
        {"footer longer than W gives a plain bottom line",
         {"", "abc"},
         false,
         1,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "WXYZ",
         1,
         0,
         "┌─────┐|│ abc │|└─────┘|",
         3},
        {"min_width widens the block",
         {"", "ab"},
         false,
         1,
         4,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         1,
         0,
         "┌──────┐|│ ab   │|└──────┘|",
         3},
        {"positive count prints trailing empty lines",
         {"", "ab", "", ""},
         false,
         3,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         4,
         0,
         "╒════╕|│ ab │|│    │|│    │|╘════╛|",
         5},
        {"negative count stops at the last line with text",
         {"", "ab", "c", "  ", ""},
         false,
         -4,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         0,
         0,
         "ab|c |",
         2},
        {"title centred with the even pad",
         {"AB", "abcd"},
         true,
         1,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         1,
         0,
         "┌──AB──┐|│ abcd │|└──────┘|",
         3},
        {"top margin and codes around the block",
         {"", "ab"},
         false,
         1,
         0,
         2,
         0,
         0,
         0,
         "27, 15",
         "12",
         "",
         0,
         0,
         "||\x1b\x0f"
         "ab|\x0c",
         3},
        {"page_length 0 adds no fill and sheet_line grows",
         {"", "ab"},
         false,
         1,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         0,
         10,
         "ab|",
         11},
        {"the sheet is filled with empty lines", {"", "ab"}, false, 1, 0, 1, 0, 0, 5, "", "", "", 0, 0, "|ab||||", 0},
        {"a block ending on the sheet's last line sends no fill",
         {"", "a", "b"},
         false,
         2,
         0,
         1,
         0,
         0,
         3,
         "",
         "",
         "",
         0,
         0,
         "|a|b|",
         0},
        {"a block running over the sheet end goes on counting on the next sheet",
         {"", "a", "b", "c"},
         false,
         3,
         0,
         0,
         0,
         0,
         5,
         "",
         "",
         "",
         0,
         4,
         "a|b|c||||",
         0},
        {"a bottom line past the sheet end leaves sheet_line above the sheet",
         {"", "a"},
         false,
         1,
         0,
         0,
         0,
         0,
         3,
         "",
         "",
         "",
         1,
         1,
         "┌───┐|│ a │|└───┘|",
         4},
        {"the next job first takes the sheet back", {"", "a"}, false, 1, 0, 0, 0, 0, 5, "", "", "", 0, 7, "a|||", 0},
        {"margin plus item past column 80",
         {"", repeat('x', 70)},
         false,
         1,
         0,
         0,
         20,
         0,
         0,
         "",
         "",
         "",
         0,
         0,
         repeat(' ', 20) + "|" + repeat('x', 70) + "|",
         1},
        {"80 printable characters are followed by an empty line",
         {"", repeat('y', 80)},
         false,
         1,
         0,
         0,
         0,
         0,
         0,
         "",
         "",
         "",
         0,
         0,
         repeat('y', 80) + "||",
         1},
    };
    return cases;
}

}  // namespace

class PrintBlock : public PrintFixture {};

TEST_F(PrintBlock, ByteStreams) {
    for (const BlockCase& c : block_cases()) {
        // printed() has to show this case alone, so the output of the one before is removed.
        std::filesystem::remove(printer_file);
        print_state.sheet_line = c.sheet_before;
        // A column left over from an earlier case could bring an additional line break before the
        // first item.
        print_state.column = 0;
        std::vector<std::string> lines;
        // Widths count one byte per character, which holds only after the conversion; Ä takes two
        // bytes in UTF-8.
        for (const std::string& l : c.lines) lines.push_back(cp437::from_utf8(l));
        print_lines(lines, c.has_title, 1, c.count, c.min_width, c.top_margin, c.left_margin, c.blank_lines,
                    c.page_length, c.start_codes, c.end_codes, cp437::from_utf8(c.footer), c.frame_style);
        EXPECT_EQ(errors.last_error_code, 0) << c.what;
        EXPECT_EQ(printed(), stream_of(c.expected)) << c.what;
        // Line ends sent for the 80-column limit are not counted: 80 characters are followed by
        // two line ends, yet the sheet moves on by one.
        EXPECT_EQ(print_state.sheet_line, c.sheet_after) << c.what;
        EXPECT_EQ(window_depth(), 0) << c.what << ": the notice is closed";
    }
}

TEST_F(PrintBlock, NegativeCountOverBlankLinesSendsNothingAndShowsNoNotice) {
    std::string before = headless_dump();
    // With no text among the three items the whole job falls away, including the top margin of 2,
    // the control codes and the filling up to 60 lines.
    print_lines({"Titel", "", "   ", ""}, true, 1, -3, 0, 2, 4, 0, 60, "27", "12", "F", 2);
    EXPECT_EQ(errors.last_error_code, 0);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(print_state.sheet_line, 0);
    EXPECT_EQ(headless_dump(), before);
}

TEST_F(PrintBlock, ColumnCountCarriesOverTheEndCodes) {
    // The end codes leave the printer mid-line: they are control bytes and do
    // not count, but the next job's items still start from that column.
    print_lines({"", std::string(60, 'a')}, false, 1, 1, 0, 0, 0, 0, 0, "", "65,66,67", "", 0);
    EXPECT_EQ(print_state.column, 3);
    // Column 3 plus 78 characters makes 81, more than the 80 of a line, so a line end goes out
    // before the first b. From column 0 the same text would fit.
    print_lines({"", std::string(78, 'b')}, false, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0);
    EXPECT_EQ(printed(), std::string(60, 'a') + "\r\nABC\r\n" + std::string(78, 'b') + "\r\n");
}

TEST_F(PrintBlock, FeedLinesCountsEveryLineEnd) {
    print_state.sheet_line = 3;
    feed_lines(4);
    // Zero and negative counts send nothing and leave the sheet line alone, so 3 plus 4 stays 7.
    feed_lines(0);
    feed_lines(-2);
    EXPECT_EQ(printed(), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(print_state.sheet_line, 7);
    EXPECT_EQ(errors.last_error_code, 0);
}

struct CodeCase {
    const char* list;
    std::string bytes;
};

// Blanks are ignored even inside a number, and empty entries are skipped. Fractions are rounded,
// with a half going to the even number, so 1.6 and 2.5 both give 2. Text after a number is
// ignored, and values outside 1 to 255 give no byte. Zero is the special case: the entry 0 sends a
// zero byte, while 00 and 0.4 send nothing, as does text without a number.
TEST(ControlCodes, ListsToBytes) {
    const std::vector<CodeCase> cases = {
        {"27, 15", "\x1b\x0f"},
        {"27,15,", "\x1b\x0f"},
        {" 2 7 , 1 5 ", "\x1b\x0f"},
        {"27,,15", "\x1b\x0f"},
        {"0", std::string(1, '\0')},
        {"00", ""},
        {"abc", ""},
        {"-5", ""},
        {"300", ""},
        {"255,256", "\xff"},
        {"1.6", "\x02"},
        {"2.5", "\x02"},
        {"0.4", ""},
        {"12abc", "\x0c"},
        {"", ""},
        {",", ""},
    };
    for (const CodeCase& c : cases) EXPECT_EQ(parse_control_codes(c.list), c.bytes) << "list \"" << c.list << "\"";
}
