// Text-line files and the small shared utilities.
#include <cerrno>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/files/dos.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/toolkit/toolkit.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture for reading and writing one text-line file. The functions under test get the DOS name
// C:\AT.NRT, while file() gives the host path of the same file, so a test can prepare or compare
// its raw bytes. has_text and error start at 7, a value the tests never expect, which shows that a
// call really sets them. With first = 1, element 0 of a list stays out of the file; with 0 it is
// the file's first line.
class LinesTest : public TempHome {
protected:
    int16_t has_text = 7;
    int16_t error = 7;

    std::string file() { return home + "/AT.NRT"; }
    // The list comes in by value and goes back as the result, so a caller fills it with a marker
    // such as "stale" and sees from the markers left which elements the read did not touch.
    Lines read(Lines lines, int first = 1) {
        read_lines(lines, "C:\\AT.NRT", has_text, error, first);
        return lines;
    }
    void write(const Lines& lines, int first = 1) { write_lines(lines, "C:\\AT.NRT", has_text, error, first); }
};

// Blank lines before the last line with text are stored as a single blank, those after it not at
// all. In the first case elements 1 and 2 become " \r\n" each, then "Ende" follows. Blanks at the
// end of a line are dropped, blanks at its start kept.
TEST_F(LinesTest, WriteStoresLinesUpToTheLastNonBlankOne) {
    struct Case {
        const char* what;
        Lines lines;
        int first;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"blanks before the only text", {"", "", "", "Ende"}, 1, " \r\n \r\nEnde\r\n"},
        {"trailing blanks dropped", {"", "a  ", "  b ", "   ", ""}, 1, "a\r\n  b\r\n"},
        {"element 0 belongs to the file", {" 3", "x"}, 0, " 3\r\nx\r\n"},
        {"element 0 alone", {" 3", "", ""}, 0, " 3\r\n"},
        {"element 0 ignored from 1", {"skip", "", "y"}, 1, " \r\ny\r\n"},
        {"bytes unchanged", {"", "\x8E\xE1\xF0\x10"}, 1, "\x8E\xE1\xF0\x10\r\n"},
    };
    for (const Case& c : cases) {
        // has_text is -1 after a successful write, so without the reset a later case could pass on
        // the value of the one before.
        has_text = 7;
        write(c.lines, c.first);
        EXPECT_EQ(error, 0) << c.what;
        EXPECT_EQ(has_text, -1) << c.what;
        EXPECT_EQ(get(file()), c.bytes) << c.what;
    }
}

// A list without text is not stored as an empty file: the file is removed and has_text becomes 0.
// A list of blanks only and a list with no elements at all count the same.
TEST_F(LinesTest, AllBlankListDeletesTheFile) {
    put(file(), "old\r\n");
    write({"", "  ", "", " "});
    EXPECT_EQ(error, 0);
    EXPECT_EQ(has_text, 0);
    EXPECT_FALSE(exists(file()));
    write({"", ""});  // nothing to delete: no error, no file
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(exists(file()));
    write({});
    EXPECT_FALSE(exists(file()));
    // The empty listing also shows that no helper file stays behind in the directory.
    EXPECT_EQ(listing(home), Lines{});
}

// Of the six elements, 1 to 4 reach the file, since 5 is blank and comes after the last text.
// Element 2 is stored as one blank and reads back as empty. Elements 0 and 5 keep their marker, as
// the read changes only elements it has a line for.
TEST_F(LinesTest, ReadsWhatWasWritten) {
    const Lines lines = {"", "Erste Zeile", "", "  eingerückt"_cp, "Ende", ""};
    write(lines);
    Lines back = read(Lines(6, "stale"));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(has_text, -1);
    EXPECT_EQ(line_files.last_filled_line, 4);
    EXPECT_EQ(back, (Lines{"stale", "Erste Zeile", "", "  eingerückt"_cp, "Ende", "stale"}));
}

// CR LF, a lone CR and a lone LF each end one line, and the last line needs no end. So "a\r\r\nb"
// is "a", an empty line closed by CR LF, and "b", three lines in all.
TEST_F(LinesTest, ReadAcceptsEveryLineEnd) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;  // elements 1.. of a five-element list filled with "-"
        int16_t last;
    };
    // The byte 0x1A ends the text wherever it stands: "b\x1Ac" yields "b" and nothing after it.
    // Lines beyond the list are dropped, so of six lines the elements 1 to 4 take four. A line of
    // two blanks is stored as it is but is not text, hence last = 0.
    const std::vector<Case> cases = {
        {"CR LF", "a\r\nb\r\n", {"a", "b", "-", "-"}, 2},
        {"lone LF", "a\nb\n", {"a", "b", "-", "-"}, 2},
        {"lone CR", "a\rb\r", {"a", "b", "-", "-"}, 2},
        {"mixed", "a\r\n\nb\rc", {"a", "", "b", "c"}, 4},
        {"no end on the last line", "a\r\nb", {"a", "b", "-", "-"}, 2},
        {"one blank reads empty", " \r\nx\r\n", {"", "x", "-", "-"}, 2},
        {"two blanks stay", "  \r\n", {"  ", "-", "-", "-"}, 0},
        {"end-of-file mark",
         "a\r\nb\r\n\x1A"
         "garbage\r\n",
         {"a", "b", "-", "-"},
         2},
        {"mark inside a line",
         "a\r\nb\x1A"
         "c\r\n",
         {"a", "b", "-", "-"},
         2},
        {"more lines than the list", "1\n2\n3\n4\n5\n6\n", {"1", "2", "3", "4"}, 4},
        {"empty file", "", {"-", "-", "-", "-"}, 0},
        {"CR LF split over CR CR LF", "a\r\r\nb", {"a", "", "b", "-"}, 3},
    };
    for (const Case& c : cases) {
        put(file(), c.bytes);
        Lines back = read(Lines(5, "-"));
        EXPECT_EQ(error, 0) << c.what;
        EXPECT_EQ(Lines(back.begin() + 1, back.end()), c.lines) << c.what;
        EXPECT_EQ(back[0], "-") << c.what;
        EXPECT_EQ(line_files.last_filled_line, c.last) << c.what;
        // The text flag follows the last filled line: -1 when there is one, 0 when the file holds
        // no text.
        EXPECT_EQ(has_text, c.last ? -1 : 0) << c.what;
    }
}

// A failed read must leave the caller's list alone, yet still reset has_text and last_filled_line,
// so that nothing from an earlier file looks current. The message text is recorded along with the
// code.
TEST_F(LinesTest, MissingFileChangesNothingAndRecordsTheError) {
    Lines back = read({"x", "keep", "these"});
    EXPECT_EQ(error, 53);
    EXPECT_EQ(has_text, 0);
    EXPECT_EQ(line_files.last_filled_line, 0);
    EXPECT_EQ(back, (Lines{"x", "keep", "these"}));
    EXPECT_EQ(errors.error_message, "Die Datei ist nicht vorhanden!");
    // The same file name on drive Q: gives code 71 instead of 53, so the two failures can be told
    // apart.
    read_lines(back, "Q:\\AT.NRT", has_text, error);
    EXPECT_EQ(error, 71);
}

// Bytes of every value must not make the read fail, and a line has no length limit.
TEST_F(LinesTest, BinaryFilesAndHugeLinesReadWithoutHarm) {
    std::string binary;
    // As 37 is odd, each round of 256 steps yields every byte value once. The end-of-file mark
    // 0x1A comes up in round 0 at b = 146 (146 * 37 = 5402 = 21 * 256 + 26), so the text ends
    // early and only a total above zero is asked for.
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b) binary += char((b * 37 + round) & 0xFF);
    put(file(), binary);
    Lines back = read(Lines(100));
    EXPECT_EQ(error, 0);
    size_t total = 0;
    for (const std::string& l : back) total += l.size();
    EXPECT_GT(total, 0u);

    // One line of 1048576 bytes. It has to fill element 1 alone, with "next" in element 2; a line
    // cut into pieces would push "next" further down.
    std::string huge(1 << 20, 'x');
    put(file(), huge + "\r\nnext\r\n");
    back = read(Lines(3));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(back[1], huge);  // kept whole
    EXPECT_EQ(back[2], "next");
}

// When the disk is full the old content has to survive byte for byte, so a failed write may not
// leave a shortened file.
TEST_F(LinesTest, FailedWriteKeepsTheOldFile) {
    const std::string old_bytes = "Zeile 1\r\nZeile 2\r\n";
    put(file(), old_bytes);
    // The fault serves for one failed write: the second write below succeeds without anything
    // being switched off.
    dos_inject_write_fault(ENOSPC);
    write({"", "neu", "und anders"});
    EXPECT_EQ(error, 61);
    EXPECT_EQ(errors.error_message, "Die Diskette ist voll!");
    EXPECT_EQ(get(file()), old_bytes);

    write({"", "neu"});
    EXPECT_EQ(error, 0);  // cleared on entry
    EXPECT_EQ(get(file()), "neu\r\n");
}

// Deleting a file needs write permission on its directory, which mode 0500 takes away. The
// superuser is not bound by that, so the write runs as an ordinary user and hands its error code
// back as the result.
TEST_F(LinesTest, FailedDeleteIsReported) {
    put(file(), "old\r\n");
    int result = as_ordinary_user([&] {
        chmod(home.c_str(), 0500);
        write({"", ""});
        return error;
    });
    // Write permission has to come back, or an ordinary user could not remove the file from the
    // directory afterwards.
    chmod(home.c_str(), 0700);
    EXPECT_EQ(result, 70);
    EXPECT_EQ(get(file()), "old\r\n");
}

// A host path without a drive letter is accepted as well as a DOS name. The call leaves out the
// first element to write, and the default is 1, so the empty element 0 adds no line.
TEST_F(LinesTest, HostPathsTheUserTypedAreWritten) {
    int16_t flag = 0, err = 0;
    std::string path = root + "/export.txt";
    write_lines({"", "Seite 1"}, path, flag, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(get(path), "Seite 1\r\n");
    delete_if_present(path);
    EXPECT_FALSE(exists(path));
    delete_if_present(path);  // gone already: nothing happens
}

// The function adds to count and sets last only when it finds text. With count at 5, a list
// without text leaves 5 and 9; then "a" and "b" raise the count to 7 and last becomes 3, the index
// of "b". A caller who wants a plain count sets it to 0 first.
TEST(LineUtilities, CountFilledLines) {
    int count = 5, last = 9;
    count_filled_lines({"x", "", "  ", ""}, count, last);
    EXPECT_EQ(count, 5);  // element 0 is not counted from 1, blanks are not text
    EXPECT_EQ(last, 9);
    count_filled_lines({"x", "a", "", "b", " "}, count, last);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(last, 3);
    count = 0;
    count_filled_lines({"x", "", "a"}, count, last, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(last, 2);
}

// blank_to_space changes only an empty string. german_date turns month-day-year into
// day.month.year and puts both dots even when parts are missing, so "12-24" gives "24.12." and an
// empty date "..".
TEST(LineUtilities, BlankToSpaceAndGermanDate) {
    std::string t;
    blank_to_space(t);
    EXPECT_EQ(t, " ");
    t = "a";
    blank_to_space(t);
    EXPECT_EQ(t, "a");

    struct Case {
        const char* date;
        const char* german;
    };
    const std::vector<Case> cases = {
        {"12-24-1994", "24.12.1994"}, {"01-02-2026", "02.01.2026"}, {"12-24", "24.12."}, {"", ".."}};
    for (const Case& c : cases) {
        std::string result = "stale";
        german_date(c.date, result);
        EXPECT_EQ(result, c.german) << c.date;
    }
}

// Only runs of two or more blanks are widened, the leftmost first. "a  b  c" has 7 characters:
// width 9 adds one blank to each gap, width 10 gives the third extra blank to the first gap, width
// 11 evens them out. Text without such a run is padded on the right, and text longer than the
// width is cut.
TEST(LineUtilities, SpreadToWidth) {
    struct Case {
        const char* text;
        int width;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"a  b", 6, "a    b"},
        {"ab", 5, "ab   "},
        {"a b", 5, "a b  "},
        {"a  b  c", 9, "a   b   c"},
        {"a  b  c", 10, "a    b   c"},
        {"a  b  c", 11, "a    b    c"},
        {"abcdefgh", 4, "abcd"},
        {"x  ", 5, "x    "},
        {"  x", 4, "   x"},
        {"a  b", 4, "a  b"},
        {"", 3, "   "},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(spread_to_width(c.text, c.width), c.result) << c.text << " / " << c.width;
}

// Each separator starts a new part, so n separators give n + 1 parts, empty ones included. Blanks
// next to a separator are dropped, while those at the outer ends of the text stay.
TEST(LineUtilities, SplitText) {
    struct Case {
        const char* text;
        char separator;
        Lines parts;  // 1..count
    };
    const std::vector<Case> cases = {
        {"haus + garten + baum", '+', {"haus", "garten", "baum"}},
        {"rot,blau", ',', {"rot", "blau"}},
        {"allein", '+', {"allein"}},
        {"  vorn , hinten  ", ',', {"  vorn", "hinten  "}},
        {"a,,b", ',', {"a", "", "b"}},
        {",", ',', {"", ""}},
        {",,,", ',', {"", "", "", ""}},
        {"a,", ',', {"a", ""}},
    };
    for (const Case& c : cases) {
        int count = -1;
        split_text(c.text, c.separator, count);
        ASSERT_EQ(count, int(c.parts.size())) << c.text;
        // The parts lie at 1 to count, so the vector needs count + 1 elements. The check stops the
        // test before the iterators below could run past its end.
        ASSERT_GT(line_files.split_parts.size(), size_t(count)) << c.text;
        EXPECT_EQ(Lines(line_files.split_parts.begin() + 1, line_files.split_parts.begin() + 1 + count), c.parts)
            << c.text;
    }
    // Empty text is the exception: it gives no part at all, not one empty part.
    int count = 9;
    split_text("", ',', count);
    EXPECT_EQ(count, 0);
}

class PauseTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        headless_reset();
        toolkit_open();
    }
    // Windows a test left open are closed and leftover keys dropped while the toolkit is still
    // open, so nothing carries over into the next test.
    void TearDown() override {
        while (window_depth() > 0) close_window();
        flush_keyboard();
        toolkit_close();
        TempHome::TearDown();
    }
};

// The key is queued before the pause begins, so a pause of 30 seconds must end nearly at once. The
// key only ends the pause: it is taken out of the queue and not left for whatever reads next.
TEST_F(PauseTest, KeyEndsThePauseAndIsDropped) {
    open_window(5, 5, 5, 20, 0x1F, 1, 0);
    headless_push_key(keys::enter);
    double start = monotonic_seconds();
    pause_then_close(30);
    EXPECT_LT(monotonic_seconds() - start, 5.0);
    EXPECT_EQ(window_depth(), 0);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_FALSE(key_waiting());
}

// Each pause closes just the topmost window: two are open, one is left after the first call and
// none after the second. The third call finds no window and must return quietly.
TEST_F(PauseTest, TimeoutClosesTheWindowAndNoWindowIsHarmless) {
    open_window(5, 5, 5, 20, 0x1F, 1, 0);
    open_window(6, 6, 3, 10, 0x1F, 1, 0);
    pause_then_close(0.01);
    EXPECT_EQ(window_depth(), 1);
    pause_then_close(0.01);
    pause_then_close(0.01);
    EXPECT_EQ(window_depth(), 0);
}

}  // namespace
