// Search terms and their matches: case folding, "+" and ",", terms across
// line ends but never across records, and the block scanner against the
// plain rule on random files.
#include <gtest/gtest.h>

#include <random>

#include "cards/card_record.h"
#include "cards/search.h"
#include "cards/store.h"
#include "editor/editor_fixture.h"
#include "platform/text/cp437.h"

namespace {

// Every term is tried on each record alone, with record_matches and with the block scanner, and
// then on all five records in one block. An empty part between commas or after one matches every
// card, an empty part between two pluses demands nothing, and an entirely empty term matches no
// card.
TEST(CardSearchTerm, MatchesByTheRulesOfThePlusAndTheComma) {
    const std::string haus = card_record("24.05.1993", {"Unser HAUS am See"});
    const std::string garten = card_record("01.06.1994", {"", "Garten: Äpfel"_cp});
    const std::string beides = card_record("02.06.1994", {"Haus", "", "", "und garten"});
    const std::string komma = card_record("03.06.1994", {"a und b,c"});
    // 46 dashes and "Ende" fill 50 of the line's 54 places. The four blanks of padding then stand
    // directly before "Anfang" on the next line, which is why the term "Ende    Anfang" with four
    // blanks hits this card.
    const std::string wrap = card_record("04.06.1994", {std::string(46, '-') + "Ende", "Anfang"});
    const struct {
        std::string term;
        std::vector<bool> hits;  // haus, garten, beides, komma, wrap
    } cases[] = {
        {"haus", {true, false, true, false, false}},
        {"HAUS", {true, false, true, false, false}},
        {"äpfel"_cp, {false, true, false, false, false}},
        {"ÄPFEL"_cp, {false, true, false, false, false}},
        {"1994", {false, true, true, true, true}},
        {"Haus+Garten", {false, false, true, false, false}},
        {"Haus + Garten", {false, false, true, false, false}},
        {"Haus,Garten", {true, true, true, false, false}},
        {"a+b,c", {false, false, false, true, false}},
        {"Haus,", {true, true, true, true, true}},
        {"x,,y", {true, true, true, true, true}},
        {"Haus++See", {true, false, false, false, false}},
        {"Ende    Anfang", {false, false, false, false, true}},
        {"See     ", {true, false, false, false, false}},
        {"", {false, false, false, false, false}},
    };
    const std::string* recs[] = {&haus, &garten, &beides, &komma, &wrap};
    for (const auto& c : cases) {
        SearchTerm t = prepare_search_term(c.term);
        std::string block;
        for (const std::string* r : recs) block += *r;
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(record_matches(t, recs[i]->data()), c.hits[i]) << cp437::to_utf8(c.term) << " card " << i;
            // A block of one record has index 0 as its only possible hit, so comparing with 0
            // turns the scanner's answer into yes or no.
            bool scanned = next_match_in_block(t, recs[i]->data(), 1, 0) == 0;
            EXPECT_EQ(scanned, c.hits[i]) << cp437::to_utf8(c.term) << " card " << i;
        }
        // The scan over the whole block must stop at the first card that hits, or give -1 if none
        // does. For "1994" that is index 1, the card with "Garten".
        int expected = -1;
        for (size_t i = 0; i < 5 && expected < 0; ++i)
            if (c.hits[i]) expected = int(i);
        EXPECT_EQ(next_match_in_block(t, block.data(), 5, 0), expected) << cp437::to_utf8(c.term);
    }
}

// 51 blanks and "Hau" end exactly at the first record's last byte, and the second record's date
// begins with "s". The bytes in memory therefore read "Haus" across the border, and that must not
// count as a hit. "Hau" alone is found in record 0, but no longer when the scan starts at record
// 1.
TEST(CardSearchTerm, ATermNeverSpansTwoRecords) {
    std::string block =
        card_record("01.01.1990", {"", "", "", std::string(51, ' ') + "Hau"}) + card_record("s.01.1990", {"nichts"});
    EXPECT_EQ(next_match_in_block(prepare_search_term("Haus"), block.data(), 2, 0), -1);
    EXPECT_EQ(next_match_in_block(prepare_search_term("Hau"), block.data(), 2, 0), 0);
    EXPECT_EQ(next_match_in_block(prepare_search_term("Hau"), block.data(), 2, 1), -1);
}

// Random records over a small alphabet, so that words and their halves
// occur often and at every position, also at record ends.
TEST(CardSearchTerm, TheScannerFindsExactlyWhatThePlainRuleFinds) {
    // The fixed seed gives the same records on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    const std::string alphabet = "abAB \x84\x8E._";
    const int n = 300;
    std::string block;
    for (int i = 0; i < n * 226; ++i) block += alphabet[rng() % alphabet.size()];
    // The "b" after \x84 stands in a literal of its own because a hex escape takes in every hex
    // digit that follows it.
    const char* terms[] = {"ab",
                           "aBa",
                           "\x84"
                           "b",
                           "b_a",
                           "a.b+ba",
                           "abab,__",
                           "a",
                           "_",
                           "b a",
                           "ba+ab+aa",
                           "bbbb,aaaa"};
    for (const char* term : terms) {
        SearchTerm t = prepare_search_term(term);
        int from = 0;
        // record_matches decides which records must be found. From the record after the previous
        // hit the scanner has to land exactly on r, so both a missed record and a false hit before
        // r fail. The last call checks the rest behind the final hit, which is empty when record
        // 299 matched and from is 300.
        for (int r = 0; r < n; ++r) {
            bool plain = record_matches(t, block.data() + size_t(r) * 226);
            if (!plain) continue;
            ASSERT_EQ(next_match_in_block(t, block.data(), n, from), r) << term;
            from = r + 1;
        }
        EXPECT_EQ(next_match_in_block(t, block.data(), n, from), -1) << term;
    }
}

// Searches run on a real card file here. make_file writes and opens it, the tests search through
// the open handle, and TearDown closes it before the base class clears up.
class CardFileSearch : public EditorTest {
protected:
    // Cards 1..n, the term only in the cards listed.
    void make_file(int n, std::vector<int> with) {
        std::string bytes;
        for (int i = 1; i <= n; ++i) {
            bool has = std::find(with.begin(), with.end(), i) != with.end();
            bytes += card_record("01.01.1990", {"Karte " + std::to_string(i), has ? "Zauberwort" : "nichts"});
        }
        put("GEDANKEN.TEL", bytes);
        ASSERT_EQ(record_open("C:\\GEDANKEN.TEL", file), 0);
    }
    void TearDown() override {
        record_close(file);
        EditorTest::TearDown();
    }
    int32_t search(int32_t from, int direction, int32_t count) {
        // Starts at -1, which is no valid answer, so that a result of 0 for "not found" must have
        // been set by the search.
        int32_t found = -1;
        EXPECT_EQ(search_card_file(file, prepare_search_term("zauberwort"), from, direction, count, found), 0);
        return found;
    }
    RecordFile file;
};

// Cards count from 1 and 0 means that nothing was found, which is not an error. Starting at 0
// forwards takes in card 1. Starting on a hit skips it: from 9999 forwards the answer is 0, not
// 9999 and not card 3 from the front.
TEST_F(CardFileSearch, ForwardsAndBackwardsNeverTheStartCardAndNoWrapAround) {
    const int n = 10000;  // more than one block
    make_file(n, {3, 5000, 9999});
    EXPECT_EQ(search(0, 1, n), 3);
    EXPECT_EQ(search(3, 1, n), 5000);
    EXPECT_EQ(search(5000, 1, n), 9999);
    EXPECT_EQ(search(9999, 1, n), 0);
    EXPECT_EQ(search(n, 1, n), 0);
    EXPECT_EQ(search(n, -1, n), 9999);
    EXPECT_EQ(search(9999, -1, n), 5000);
    EXPECT_EQ(search(5000, -1, n), 3);
    EXPECT_EQ(search(3, -1, n), 0);
    EXPECT_EQ(search(1, -1, n), 0);
}

// The matches include the first and the last card and two neighbours, 4096 and 4097, so a hit lost
// or reported twice at any of these places changes the list.
TEST_F(CardFileSearch, EveryMatchInFileOrder) {
    const int n = 9000;
    make_file(n, {1, 4096, 4097, 9000});
    std::vector<int32_t> seen;
    EXPECT_EQ(each_matching_card(file, prepare_search_term("Zauberwort"), n,
                                 [&](const CardMatch& m) {
                                     // The record and the ones said to follow it in memory are the file's.
                                     for (int32_t k = 0; k <= m.read_after; ++k) {
                                         const std::string number = std::to_string(m.card + k);
                                         // The text begins after the 10 bytes of the date. For
                                         // card 4096 the 6 characters of "Karte " and four digits
                                         // are compared.
                                         EXPECT_EQ(std::string(m.record + k * 226 + 10, 6 + number.size()),
                                                   "Karte " + number);
                                     }
                                     // The records promised after a match must not reach past the
                                     // end of the file; for card 9000 that leaves none.
                                     EXPECT_LE(m.card + m.read_after, n);
                                     seen.push_back(m.card);
                                     return true;
                                 }),
              0);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 4096, 4097, 9000}));
}

}  // namespace
