// Deleting a card with Del in the card menu: which record goes, what the
// view shows and remembers afterwards, the question, and a failure at any
// step of the file's replacement.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "cards/card_record.h"
#include "cards/card_view_fixture.h"
#include "cards/cards.h"
#include "cards/sort.h"
#include "cards/view.h"
#include "editor/editor_fixture.h"
#include "frame/frame.h"
#include "platform/files/bulk_files.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "settings/settings.h"

namespace {

const Key kSecondAnswer{'l', 38}, kFirstAnswer{'n', 49};

class CardDeletion : public CardViewFixture {
protected:
    static std::string card(char c) { return card_record("0" + std::string(1, c) + ".01.1990", {std::string(3, c)}); }
    // Cards "a", "b", ... for the letters of names.
    static std::string cards(const std::string& names) {
        std::string bytes;
        for (char c : names) bytes += card(c);
        return bytes;
    }
};

TEST_F(CardDeletion, TheSecondAnswerRemovesExactlyTheCurrentCard) {
    const struct {
        const char* name;
        std::string before;
        int current;
        std::string after, shown;
        int remembered;
    } cases[] = {
        {"the first", "123", 1, "23", "(1/2)", 1},
        {"one in the middle", "123", 2, "13", "(2/2)", 2},  // the card that followed it
        {"the last", "123", 3, "12", "(2/2)", 2},           // the one before it
        {"the only one", "1", 1, "", "(1/0)", 1},
    };
    for (const auto& c : cases) {
        put("GEDANKEN.TEL", cards(c.before));
        put("GEDANKEN.INI", " 13\r\nHaus\r\n " + std::to_string(c.current) + "\r\n 0\r\nbleibt\r\n");
        std::string screen = screen_after({keys::del, kSecondAnswer});
        EXPECT_NE(screen.find(c.shown), std::string::npos) << c.name << "\n" << screen;
        EXPECT_EQ(get("GEDANKEN.TEL"), cards(c.after)) << c.name;
        // Leaving writes the state: a card that exists (1 of none), the other lines kept.
        put("GEDANKEN.TEL", cards(c.before));
        run({keys::del, kSecondAnswer, keys::esc});
        EXPECT_EQ(get("GEDANKEN.TEL"), cards(c.after)) << c.name;
        EXPECT_EQ(file_lines("GEDANKEN.INI"),
                  (std::vector<std::string>{" 13", "Haus", " " + std::to_string(c.remembered), " 0", "bleibt"}))
            << c.name;
    }
}

TEST_F(CardDeletion, AskedWithTheRedQuestionAndOnlyTheSecondAnswerDeletes) {
    put("GEDANKEN.TEL", cards("123"));
    put("GEDANKEN.INI", " 1\r\n \r\n 2\r\n");
    std::string screen = screen_after({keys::del});
    // The question's frame at row 6, its answers on rows 7 and 9.
    std::vector<std::string> rows;
    for (size_t from = 0, p; (p = screen.find('\n', from)) != std::string::npos; from = p + 1)
        rows.push_back(screen.substr(from, p - from));
    ASSERT_GE(rows.size(), 9u);
    EXPECT_NE(rows[5].find("ACHTUNG"), std::string::npos) << screen;
    EXPECT_NE(rows[6].find("Zettel nicht löschen"), std::string::npos) << screen;
    EXPECT_NE(rows[8].find("Zettel löschen (Textverlust)"), std::string::npos) << screen;
    for (Key answer : {kFirstAnswer, keys::esc, keys::left}) {
        run({keys::del, answer, keys::esc});
        EXPECT_EQ(get("GEDANKEN.TEL"), cards("123")) << int(answer.ascii);
    }
    // A capital S is the search term's hot key, not Del.
    screen = screen_after({Key{'S', 31}});
    EXPECT_NE(screen.find("Suchbegriff eingeben"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("ACHTUNG"), std::string::npos) << screen;
    // An empty file has no card to delete: nothing is asked.
    put("GEDANKEN.TEL", "");
    screen = screen_after({keys::del});
    EXPECT_EQ(screen.find("ACHTUNG"), std::string::npos) << screen;
}

TEST_F(CardDeletion, AFailureAtAnyStepOfTheReplacementLeavesTheFileAndTheBackup) {
    std::string bytes;
    for (int i = 0; i < 9000; ++i) bytes += card(char('1' + i % 9));  // more than one block of writes
    put("GEDANKEN.TEL", bytes);
    put("GEDANKEN.BAK", cards("9"));
    put("GEDANKEN.INI", " 1\r\n \r\n 5\r\n");
    int failures = 0;
    for (int step = 1; step < 20; ++step) {
        replace_inject_fault(step, EIO);
        std::string screen = screen_after({keys::del, kSecondAnswer});
        replace_inject_fault(0, 0);
        if (screen.find(" FEHLER ") == std::string::npos) break;
        ++failures;
        EXPECT_NE(screen.find("(5/9000)"), std::string::npos) << step;  // the view goes on with the file as it was
        EXPECT_TRUE(get("GEDANKEN.TEL") == bytes) << "step " << step;
        EXPECT_EQ(listing(home), (std::vector<std::string>{"GEDANKEN.BAK", "GEDANKEN.INI", "GEDANKEN.TEL"}))
            << "step " << step;
    }
    EXPECT_EQ(failures, 9);  // create, reserve, five writes, sync, rename
    EXPECT_EQ(get("GEDANKEN.TEL"), bytes.substr(0, 4 * 226) + bytes.substr(5 * 226));
    EXPECT_EQ(get("GEDANKEN.BAK"), cards("9"));
}

TEST_F(CardDeletion, TheWriterKeepsAFragment) {
    // A fragment too short to be a card stays at the end, as the sort keeps it.
    put("GEDANKEN.TEL", cards("123") + "xy");
    RecordFile f;
    ASSERT_EQ(record_open("C:\\GEDANKEN.TEL", f), 0);
    EXPECT_EQ(delete_card_record(f, "C:\\GEDANKEN.TEL", 3, 2), 0);
    record_close(f);
    EXPECT_EQ(get("GEDANKEN.TEL"), cards("13") + "xy");
}

}  // namespace
