// The card store: record layout, count, reads past the end, writes at the
// record's offset, the state file and the failures of the card file.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "cards/card_record.h"
#include "cards/store.h"
#include "editor/editor_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"

namespace {

using CardStoreTest = EditorTest;

// The date takes bytes 0 to 9 and the lines start at 10, 64, 118 and 172, so the last one ends at
// 226. Text is stored as CP437, where "Ä" is one byte: "Äpfel" needs 5 bytes and 49 blanks. Blanks
// typed at the end of a line cannot be told from padding afterwards.
TEST(CardRecord, LayoutIsDateThenFourPaddedLinesWithoutTerminators) {
    Card c;
    c.date = "24.05.1993";
    c.text_lines = {"Äpfel"_cp, "", std::string(60, 'x'), "ende  "};
    char rec[226];
    encode_card(c, rec);
    std::string bytes(rec, 226);
    EXPECT_EQ(bytes.substr(0, 10), "24.05.1993");
    EXPECT_EQ(bytes.substr(10, 54),
              "\x8E"
              "pfel" +
                  std::string(49, ' '));
    EXPECT_EQ(bytes.substr(64, 54), std::string(54, ' '));
    EXPECT_EQ(bytes.substr(118, 54), std::string(54, 'x'));  // cut to 54
    EXPECT_EQ(bytes.substr(172, 54), "ende" + std::string(50, ' '));
    // Decoding gives back the full 54 characters of a line with the padding, so a decoded card
    // equals the encoded one only where the line was already full.
    Card back = decode_card(rec);
    EXPECT_EQ(back.date, c.date);
    EXPECT_EQ(back.text_lines[0],
              "\x8E"
              "pfel" +
                  std::string(49, ' '));
    EXPECT_EQ(back.text_lines[2], std::string(54, 'x'));
}

// Zero bytes become blanks in the decoded card, so callers get the same widths as from a card that
// was written.
TEST(CardRecord, ZeroBytesOfANeverWrittenCardReadAsBlanks) {
    char rec[226] = {};
    Card c = decode_card(rec);
    EXPECT_EQ(c.date, std::string(10, ' '));
    for (const std::string& l : c.text_lines) EXPECT_EQ(l, std::string(54, ' '));
}

// Exactly half a record, 113 bytes, does not count as a card, and 114 bytes do. The same holds
// behind whole records: 339 is 226 + 113 and gives 1, 340 gives 2.
TEST(CardRecord, CountRoundsAFragmentOfMoreThanHalfARecordUp) {
    const struct {
        int64_t length;
        int32_t count;
    } cases[] = {{0, 0},   {1, 0},   {112, 0}, {113, 0}, {114, 1},
                 {226, 1}, {339, 1}, {340, 2}, {452, 2}, {226LL * 1000000, 1000000}};
    for (const auto& c : cases) EXPECT_EQ(card_count_of(c.length), c.count) << c.length;
}

// The first four lines are the last item, the search term, the current card and the last card
// found. Numbers are read from the front as far as they go: "  7x" gives 7, "  12 Karten" gives
// 12, "1e3" gives 1000, and text without a number or a missing line gives 0. The term is taken as
// it stands, blanks included.
TEST(CardState, NumbersAndTermFromTheLinesAndBack) {
    const struct {
        std::vector<std::string> lines;
        int16_t item;
        std::string term;
        int32_t card, found;
    } cases[] = {
        {{}, 0, "", 0, 0},
        {{" 10", "Haus+Garten", " 1234567", " 3"}, 10, "Haus+Garten", 1234567, 3},
        {{"  7x", "", "abc", "-2"}, 7, "", 0, -2},
        {{"1e3", " ", "  12 Karten", ""}, 1000, " ", 12, 0},
    };
    for (const auto& c : cases) {
        CardViewState s;
        state_from_lines(c.lines, s);
        EXPECT_EQ(s.last_item, c.item) << c.term;
        EXPECT_EQ(s.search_term, c.term);
        EXPECT_EQ(s.current_card, c.card) << c.term;
        EXPECT_EQ(s.last_found, c.found) << c.term;
    }
    CardViewState s{11, "Dach", 42, 0};
    std::vector<std::string> lines;
    state_to_lines(s, lines);
    // Writing yields 19 lines even though the state fills only four; the size is asserted first
    // because the next check indexes into the list.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ((std::vector<std::string>{lines[0], lines[1], lines[2], lines[3]}),
              (std::vector<std::string>{" 11", "Dach", " 42", " 0"}));
}

// With no cards the view still stands on card 1, one past the count, which is the place where the
// first write appends. An empty search term goes into the state file as a single blank.
TEST_F(CardStoreTest, FirstStartCreatesAnEmptyFileAndShowsBlankCardOneOfNone) {
    CardStore s;
    open_card_store(s, "C:\\");
    ASSERT_EQ(errors.last_error_code, 0);
    EXPECT_TRUE(exists("GEDANKEN.TEL"));
    EXPECT_EQ(get("GEDANKEN.TEL").size(), 0u);
    EXPECT_EQ(s.card_count, 0);
    EXPECT_EQ(s.state.current_card, 1);
    EXPECT_EQ(s.state.search_term, "");
    EXPECT_EQ(s.card.text_lines[0], std::string(54, ' '));
    close_card_store(s);
    EXPECT_EQ(file_lines("GEDANKEN.INI"), (std::vector<std::string>{" 0", " ", " 1", " 0"}));
}

// The file has two cards, so 3 is too high, 0 and -5 are too low, and "Karte" reads as 0. Each of
// them falls back to card 1.
TEST_F(CardStoreTest, OutOfRangeCardsInTheStateFileShowCardOne) {
    put("GEDANKEN.TEL", card_record("01.01.1990", {"eins"}) + card_record("02.01.1990", {"zwei"}));
    for (const char* line : {" 0", "-5", " 3", "Karte"}) {
        put("GEDANKEN.INI", std::string(" 10\r\nx\r\n") + line + "\r\n");
        CardStore s;
        open_card_store(s, "C:\\");
        EXPECT_EQ(s.state.current_card, 1) << line;
        EXPECT_EQ(s.card.text_lines[0].substr(0, 4), "eins") << line;
        EXPECT_EQ(s.card_count, 2);
        abandon_card_store(s);
    }
}

TEST_F(CardStoreTest, StateFileKeepsItsFifthToNineteenthLines) {
    std::string ini = " 13\r\nTerm\r\n 2\r\n 1\r\n";
    for (int i = 5; i <= 21; ++i) ini += "Zeile " + std::to_string(i) + "\r\n";
    put("GEDANKEN.INI", ini);
    put("GEDANKEN.TEL", card_record("01.01.1990", {"eins"}) + card_record("02.01.1990", {"zwei"}));
    CardStore s;
    open_card_store(s, "C:\\");
    EXPECT_EQ(s.state.current_card, 2);
    s.state.last_item = 14;
    close_card_store(s);
    std::vector<std::string> lines = file_lines("GEDANKEN.INI");
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[0], " 14");
    EXPECT_EQ(lines[1], "Term");
    EXPECT_EQ(lines[4], "Zeile 5");
    EXPECT_EQ(lines[18], "Zeile 19");
}

// Only the form of the date decides: blanks, zeros, words or a letter among the digits are
// replaced by the test's today, while 31.02.1994 stays although no such day exists.
TEST_F(CardStoreTest, WritingGivesADatelessCardTodayAndKeepsRealDates) {
    const struct {
        std::string date, stored;
    } cases[] = {
        {"", "05.03.2026"},           {"          ", "05.03.2026"},
        {"00.00.0000", "05.03.2026"}, {"Neuer Gedankenbox", "05.03.2026"},
        {"x1.01.1990", "05.03.2026"}, {"01.01.1990", "01.01.1990"},
        {"31.02.1994", "31.02.1994"},
    };
    CardStore s;
    open_card_store(s, "C:\\");
    for (const auto& c : cases) {
        // Each pass writes card 1 again, so the file keeps the size of one record and can be
        // compared whole.
        s.state.current_card = 1;
        s.card.date = c.date;
        s.card.text_lines = {"a", "", "", "b"};
        write_card(s);
        ASSERT_EQ(errors.last_error_code, 0);
        EXPECT_EQ(get("GEDANKEN.TEL"), card_record(c.stored, {"a", "", "", "b"})) << c.date;
    }
    abandon_card_store(s);
}

// Two records and 150 bytes make 602 bytes, and the fragment is over half a record, so it counts
// as card 3. Reading it fills the remaining 76 bytes of the buffer with zeros instead of leaving
// an earlier card's text there.
TEST_F(CardStoreTest, CardOnePastTheLastAppendsExactlyOneRecordAndAFragmentReadsZeroFilled) {
    std::string two = card_record("01.01.1990", {"eins"}) + card_record("02.01.1990", {"zwei"});
    put("GEDANKEN.TEL", two + card_record("03.01.1990", {"drei"}).substr(0, 150));
    CardStore s;
    open_card_store(s, "C:\\");
    EXPECT_EQ(s.card_count, 3);
    s.state.current_card = 3;
    read_card(s);
    EXPECT_EQ(std::string(s.buffer.data() + 150, 76), std::string(76, '\0'));
    EXPECT_EQ(s.card.date, "03.01.1990");
    s.state.current_card = 4;
    s.card.date = "Neuer Gedankenbox";
    s.card.text_lines = {"vier", "", "", ""};
    write_card(s);
    // Card 4 belongs at 3 * 226 = 678 although the file ended at 602. The record goes to its own
    // offset, not to the old end of the file, which makes four whole records.
    EXPECT_EQ(get("GEDANKEN.TEL").size(), 4u * 226);
    EXPECT_EQ(get("GEDANKEN.TEL").substr(3 * 226, 226), card_record("05.03.2026", {"vier"}));
    abandon_card_store(s);
}

TEST_F(CardStoreTest, AFailedWriteShowsTheBoxNamingTheCardFile) {
    CardStore s;
    open_card_store(s, "C:\\");
    dos_inject_write_fault(ENOSPC);
    s.card.text_lines = {"x", "", "", ""};
    // No key is queued, so the box's wait for one ends in the exception. The error code and the
    // screen are checked afterwards as the box left them.
    EXPECT_THROW(write_card(s), HeadlessScriptExhausted);  // waits in the box
    EXPECT_EQ(errors.last_error_code, 61);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\GEDANKEN.TEL"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Die Diskette ist voll!"), std::string::npos) << screen;
    abandon_card_store(s);
}

TEST_F(CardStoreTest, ACardFileThatCannotBeOpenedIsReportedOnce) {
    // A directory under the card file's name makes opening it fail.
    std::filesystem::create_directories(host("GEDANKEN.TEL"));
    CardStore s;
    EXPECT_THROW(open_card_store(s, "C:\\"), HeadlessScriptExhausted);
    EXPECT_EQ(errors.last_error_code, 75);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find("C:\\GEDANKEN.TEL"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Der Zugriff ist gesperrt!"), std::string::npos) << screen;
    abandon_card_store(s);
}

}  // namespace
