// Card printing: the title line, chains of continuation cards and the ░
// frame on the printer.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "cards/card_record.h"
#include "cards/print.h"
#include "editor/editor_fixture.h"
#include "platform/text/cp437.h"
#include "print/profile.h"

namespace {

using CardPrint = EditorTest;

// Each record is judged twice, on its raw bytes and through the lines measured in one go. The mark
// counts when "_" is the last non-blank character of all 226 bytes: "a_" followed by a line "b" is
// unmarked, while a card without text is marked by a date ending in "_".
TEST(CardPrintMark, TheLastNonBlankCharacterOfTheWholeRecord) {
    const struct {
        std::string rec;
        bool marked;
    } cases[] = {
        {card_record("01.01.1990", {"Text"}), false},
        {card_record("01.01.1990", {"Text_"}), true},
        {card_record("01.01.1990", {"Text_", "", "", ""}), true},
        {card_record("01.01.1990", {"a_", "b"}), false},
        {card_record("01.01.1990", {"", "", "", "Ende _   "}), true},
        {std::string(226, '\0'), false},
        {card_record("01.01.199_", {}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has_continuation_mark(c.rec.data()), c.marked) << c.rec;
        // The lines measured once say the same as the view's own trims.
        const CardRecordView view{c.rec.data()};
        const CardLines lines = view.lines();
        EXPECT_EQ(lines.continued, c.marked) << c.rec;
        EXPECT_EQ(lines.filled, view.filled_lines()) << c.rec;
        for (int k = 0; k < card_line_count; ++k) EXPECT_EQ(view.line(k, lines), view.line_trimmed(k)) << c.rec;
    }
    // 24 May 1993 was a Monday, so the weekday goes in front; the date in 1899 gets none.
    EXPECT_EQ(card_title_line("24.05.1993", 3, 17), "Mo: 24.05.1993 (3/17)");
    EXPECT_EQ(card_title_line("01.01.1899", 1, 1), "01.01.1899 (1/1)");
}

// Each card gives four lines after the one title line. With cards 1 and 2 marked, the unmarked
// card 3 still belongs to the chain: 3 * 4 = 12. Twelve marked cards stop at ten and give 40.
TEST_F(CardPrint, ChainsOfContinuationCardsStopAtTenAndAtTheLastCard) {
    const struct {
        const char* name;
        std::vector<bool> marks;  // of cards 1..n
        int from;
        size_t lines;  // printed lines after the title
    } cases[] = {
        {"alone", {false, false}, 1, 4},
        {"two marked, three cards", {true, true, false, false}, 1, 12},
        {"mark on the last card", {false, true, true}, 2, 8},
        {"eleven chained", std::vector<bool>(12, true), 1, 40},
        {"from the middle of a chain", std::vector<bool>(5, true), 3, 12},
    };
    for (const auto& c : cases) {
        std::string bytes;
        // i % 9 + 1 keeps the day to one digit after the "0", so card 10 is dated 01 again; the
        // expected date below follows the same rule.
        for (size_t i = 0; i < c.marks.size(); ++i)
            bytes += card_record("0" + std::to_string(i % 9 + 1) + ".01.1990",
                                 {"Karte " + std::to_string(i + 1) + (c.marks[i] ? "_" : "")});
        put("GEDANKEN.TEL", bytes);
        put("GEDANKEN.INI", " 12\r\n \r\n " + std::to_string(c.from) + "\r\n");
        CardStore s;
        open_card_store(s, "C:\\");
        std::vector<std::string> list = collect_card_print_list(s);
        EXPECT_EQ(errors.last_error_code, 0);
        EXPECT_EQ(s.state.current_card, c.from) << c.name;
        ASSERT_EQ(list.size(), c.lines + 1) << c.name;
        std::string date = "0" + std::to_string((c.from - 1) % 9 + 1) + ".01.1990";
        EXPECT_EQ(list[0], card_title_line(date, c.from, int32_t(c.marks.size()))) << c.name;
        // Entry 0 is the title, so the chain's card k begins at entry 1 + 4k. The comparison ends
        // with the card's number, because a mark or padding can follow it.
        for (size_t k = 0; k < c.lines / 4; ++k)
            EXPECT_EQ(list[1 + 4 * k].substr(0, 6 + std::to_string(c.from + k).size()),
                      "Karte " + std::to_string(c.from + k))
                << c.name;
        abandon_card_store(s);
    }
}

TEST_F(CardPrint, TheCardGoesOutInTheShadedFrameWithItsTitleAndFooter) {
    put("GEDANKEN.TEL", card_record("24.05.1993", {"Ein <Gedanke>", "", "", ""}));
    CardStore s;
    open_card_store(s, "C:\\");
    OutputProfile p = output_profile(Settings{}, "Gedankenbox", 6);
    // The key has to be queued before print_card runs, since nothing can press one during the
    // call.
    headless_push_key(keys::esc);  // the "es wird gedruckt" notice
    EXPECT_TRUE(print_card(s, p));
    abandon_card_store(s);
    std::string out = cp437::to_utf8(printed());
    EXPECT_NE(out.find("░Mo: 24.05.1993 (1/1)░"), std::string::npos) << out;
    EXPECT_NE(out.find("░ Ein <Gedanke>"), std::string::npos) << out;  // as typed
    EXPECT_NE(out.find("░Gedankenbox░"), std::string::npos) << out;
}

}  // namespace
