// The card file in the real program: the first start on an empty card
// file, writing, searching, dating, sorting and printing cards, and
// "gedan --suche" in a pipe.
#include <chrono>
#include <string>
#include <thread>

#include "cards/card_record.h"
#include "platform/text/cp437.h"
#include "tmux_support.h"

namespace {

// options() puts this file in home(), where wait_for_file() can read it by its bare name.
const std::string kPrinterFile = "PRINTER.OUT";

class CardsE2E : public TmuxTest {
protected:
    TmuxOptions options() {
        TmuxOptions o;
        // The fixed day is a Tuesday; new cards in these tests carry 22.12.2026 whatever the real
        // date.
        o.env = {{"GEDAN_PRINTER", "file:" + home() + "/" + kPrinterFile}, {"GEDAN_NOW", "2026-12-22T10:00:00"}};
        return o;
    }
    // Starts past the question for the kind of screen and returns with the card view open. Card
    // files a test needs must exist before the call.
    void start_known_display() {
        write_file("PAX.INI", " 0\r\n12-22-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n");
        start(GEDAN_BINARY, options());
        ASSERT_TRUE(wait_for("Zettel nach Datum neu sortieren")) << screen();
    }
    // Looks every 25 ms for up to about five seconds. After a timeout it still returns what was
    // read last, so the caller's comparison fails and shows the real content.
    std::string wait_for_file(const std::string& name, const std::string& cp437_text) {
        std::string bytes;
        for (int waited = 0; waited <= 5000; waited += 25) {
            bytes = read_file(name);
            if (bytes.find(cp437_text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return bytes;
    }
    // Esc leaves the card view, the next Esc the program.
    void quit() {
        keys({"Escape"});
        // The first Escape must have taken effect before the second is sent, otherwise the second
        // could arrive while the card view is still open.
        ASSERT_TRUE(wait_gone("Zettel nach Datum neu sortieren")) << screen();
        keys({"Escape"});
        EXPECT_EQ(wait_exit(), 0) << screen();
        EXPECT_EQ(screen_with_history().find("DENKWERKZEUG"), std::string::npos) << "the shell screen is back";
    }
};

TEST_F(CardsE2E, FirstStartWriteSearchAndRedateCards) {
    start(GEDAN_BINARY, options());
    ASSERT_TRUE(wait_for("MonochromMonitor")) << screen();
    keys({"Enter"});
    // An empty card file shows position 1 of 0 until something is written.
    ASSERT_TRUE(wait_for("(1/0)")) << screen();
    EXPECT_TRUE(wait_for(" Dienstag, 22.12.2026 ")) << screen();

    text("N");
    ASSERT_TRUE(wait_for("Neuer Gedankenbox")) << screen();
    text("Äpfel <rot>");
    keys({"PageDown"});
    ASSERT_TRUE(wait_gone("Äpfel")) << screen();
    text("Zweite Karte");
    keys({"Escape"});
    ASSERT_TRUE(wait_for("Di: 22.12.2026   (2/2)")) << screen();
    // Polls for the second card because it is written last; once it is there, the first must be in
    // front of it.
    EXPECT_EQ(wait_for_file("GEDANKEN.TEL", "Zweite"),
              card_record("22.12.2026", {"Äpfel <rot>"_cp}) + card_record("22.12.2026", {"Zweite Karte"}));

    text("S");
    ASSERT_TRUE(wait_for("Suchbegriff eingeben")) << screen();
    // Typed in capitals to show that the search ignores case for the umlaut too.
    text("ÄPFEL");
    keys({"Enter"});
    ASSERT_TRUE(wait_for("Suchbegriff: ÄPFEL")) << screen();
    text("V");  // from the last card forwards: nothing
    ASSERT_TRUE(wait_for("Es wurde nichts gefunden!")) << screen();
    ASSERT_TRUE(wait_gone("Es wurde nichts gefunden!")) << screen();
    // Backwards from card 2 the search reaches card 1, which the forward search could not.
    text("R");
    ASSERT_TRUE(wait_for("(1/2)")) << screen();
    // The angle brackets appear as guillemets on the screen only; the file comparison above
    // expects them unchanged.
    EXPECT_TRUE(wait_for("Äpfel «rot»")) << screen();

    text("t");
    // The date is typed as bare digits, and 01011990 becomes 01.01.1990, a Monday. The card keeps
    // its place, since redating does not sort.
    text("01011990");
    keys({"Enter"});
    ASSERT_TRUE(wait_for("Mo: 01.01.1990   (1/2)")) << screen();
    // The first 226 bytes are exactly the first card's record.
    EXPECT_EQ(wait_for_file("GEDANKEN.TEL", "01.01.1990").substr(0, 226),
              card_record("01.01.1990", {"Äpfel <rot>"_cp}));
    quit();
    // The second line keeps the search term in code page 437, where \x8E is Ä, and the third the
    // number of the card shown last.
    EXPECT_EQ(read_file("GEDANKEN.INI"), " 14\r\n\x8EPFEL\r\n 1\r\n 1\r\n");
}

TEST_F(CardsE2E, TypedQuotesAndEuroSignBecomeTheirNearestCharactersInCardAndSearch) {
    write_file("GEDANKEN.TEL", card_record("01.01.1994", {"er sagte \"Hallo\" - gut"}));
    start_known_display();
    text("N");
    ASSERT_TRUE(wait_for("Neuer Gedankenbox")) << screen();
    // None of these characters but the digit and the blanks goes into the file as typed: the
    // quotes become ", the euro sign EUR, the dash a hyphen, while ½ has its own byte, \xAB.
    text("„5 €“ – ½");
    keys({"Escape"});
    ASSERT_TRUE(wait_for("(2/2)")) << screen();
    // Skips the 226 bytes of the card that was there before, leaving only the new record.
    EXPECT_EQ(wait_for_file("GEDANKEN.TEL", "EUR").substr(226), card_record("22.12.2026", {"\"5 EUR\" - \xAB"}));

    text("S");
    ASSERT_TRUE(wait_for("Suchbegriff eingeben")) << screen();
    // The term goes through the same replacement as card text, which is why it matches the plain
    // quotes and hyphen in the first card.
    text("„Hallo“ –");
    keys({"Enter"});
    ASSERT_TRUE(wait_for("Suchbegriff: \"Hallo\" -")) << screen();
    text("R");
    ASSERT_TRUE(wait_for("(1/2)")) << screen();
    quit();
}

TEST_F(CardsE2E, SortThreeCardsAndPrintOneInTheShadedFrame) {
    // The dates are chosen so that sorting them as text would fail: that would put 02.01.1995
    // before 15.06.1994, whereas by date it comes last.
    write_file("GEDANKEN.TEL", card_record("02.01.1995", {"Neujahr"}) + card_record("01.01.1994", {"Anfang"}) +
                                   card_record("15.06.1994", {"Sommer"}));
    start_known_display();
    text("u");
    ASSERT_TRUE(wait_for("Sa: 01.01.1994   (1/3)")) << screen();
    EXPECT_EQ(read_file("GEDANKEN.TEL"), card_record("01.01.1994", {"Anfang"}) + card_record("15.06.1994", {"Sommer"}) +
                                             card_record("02.01.1995", {"Neujahr"}));
    text("d");
    std::string printed = wait_for_file(kPrinterFile, "Gedankenbox");
    ASSERT_TRUE(wait_gone("OK, es wird gedruckt!")) << screen();
    // The printer file is in code page 437, and the expected strings here are UTF-8, so the output
    // is converted before searching.
    std::string utf8 = cp437::to_utf8(printed);
    EXPECT_NE(utf8.find("░Sa: 01.01.1994 (1/3)░"), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("░ Anfang "), std::string::npos) << utf8;
    EXPECT_NE(utf8.find("░Gedankenbox░"), std::string::npos) << utf8;
    quit();
}

TEST_F(CardsE2E, SearchFromTheCommandLineInAPipe) {
    write_file("GEDANKEN.TEL",
               card_record("24.05.1993", {"Haus und Garten"}) + card_record("25.05.1993", {"nur Haus"}));
    const std::string env = "GEDAN_HOME='" + home() + "' ";
    // The plus asks for both words, so the card with only "Haus" stays out. The status is that of
    // cat, the last command in the pipe.
    CommandResult r = run_command({"/bin/sh", "-c", env + "'" GEDAN_BINARY "' --suche 'haus+garten' | cat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "Mo: 24.05.1993 (1/2)\nHaus und Garten\n");
    // Two hits with a heading and one text line make four lines; the fifth is the one extra line
    // that a second hit brings.
    r = run_command({"/bin/sh", "-c", env + "'" GEDAN_BINARY "' --suche Haus | wc -l"});
    EXPECT_EQ(r.output, "5\n");
    // The whole output is the echoed status, so a search without a hit prints nothing to standard
    // output and ends with 1.
    r = run_command({"/bin/sh", "-c", env + "'" GEDAN_BINARY "' --suche Keller; echo $?"});
    EXPECT_EQ(r.output, "1\n");
    // A phrase copied from the document the cards were imported from.
    write_file("GEDANKEN.TEL", card_record("24.05.1993", {"er sagte \"Hallo\" - 5 EUR"}));
    r = run_command({"/bin/sh", "-c", env + "'" GEDAN_BINARY "' --suche '„Hallo“ – 5 €'"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "Mo: 24.05.1993 (1/1)\ner sagte \"Hallo\" - 5 EUR\n");
    // Without a term the message may go to standard error, hence 2>&1. The line breaks around the
    // 2 make sure it is the status and not part of the text.
    r = run_command({"/bin/sh", "-c", env + "'" GEDAN_BINARY "' --suche 2>&1; echo $?"});
    EXPECT_NE(r.output.find("Suchbegriff"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n2\n"), std::string::npos) << r.output;
}

TEST_F(CardsE2E, DelAndTheSecondAnswerRemoveExactlyThatCard) {
    const std::string first = card_record("01.01.1990", {"erste"}), second = card_record("02.01.1990", {"zweite"}),
                      third = card_record("03.01.1990", {"dritte"});
    write_file("GEDANKEN.TEL", first + second + third);
    // The third line makes the program open card 2, so the deletion hits the middle card and a
    // mistake by one in either direction would show.
    write_file("GEDANKEN.INI", " 13\r\n \r\n 2\r\n 0\r\n");
    start_known_display();
    ASSERT_TRUE(wait_for("(2/3)")) << screen();
    keys({"DC"});
    ASSERT_TRUE(wait_for("Zettel löschen (Textverlust)")) << screen();
    EXPECT_NE(row(6).find("ACHTUNG"), std::string::npos) << screen();
    text("l");
    // The third card moves up into the gap, so the position stays 2 while the total drops to 2.
    ASSERT_TRUE(wait_for("(2/2)")) << screen();
    EXPECT_TRUE(wait_for("dritte")) << screen();
    EXPECT_EQ(read_file("GEDANKEN.TEL"), first + third);
    quit();
    // Unchanged, because the card now shown has the number of the deleted one.
    EXPECT_EQ(read_file("GEDANKEN.INI"), " 13\r\n \r\n 2\r\n 0\r\n");
}

}  // namespace
