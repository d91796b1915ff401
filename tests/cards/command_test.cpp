// "gedan --suche": what it prints, its exit status, and that it only reads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "cards/card_record.h"
#include "cards/command.h"
#include "platform/temp_home.h"
#include "platform/text/cp437.h"

namespace {

// Calls the command's function directly, with temporary files in place of the standard streams, so
// that exit status, output and messages can be checked separately.
class CardSearchCommand : public TempHome {
protected:
    struct Run {
        int status;
        std::string out, err;
    };
    Run search(const std::string& term) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        // The values in braces are evaluated from left to right, so the command has finished
        // before its two files are read. With the calls as ordinary function arguments that order
        // would not be guaranteed.
        Run r{run_card_search_command(term, out, err), read_all(out), read_all(err)};
        std::fclose(out);
        std::fclose(err);
        return r;
    }
    static std::string read_all(std::FILE* f) {
        // The position stands behind what the command wrote. Going back to the start is also what
        // C requires between writing to a stream and reading from it.
        std::rewind(f);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    }
};

TEST_F(CardSearchCommand, PrintsEachMatchingCardWithItsTitleInUtf8) {
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Äpfel kaufen"_cp, "", "beim Bauern"}) +
                                    card_record("01.01.1990", {"nichts"}) +
                                    card_record("02.01.1990", {"", "ÄPFEL"_cp}));
    // "+" asks for both parts, which may stand on different lines of the card, and "," for either
    // one. Capitals do not matter, umlauts included. Empty lines before or between text are
    // printed and those at the end dropped, so the third card starts with an empty line. A blank
    // line separates two cards.
    const struct {
        std::string term;
        int status;
        std::string out;
    } cases[] = {
        {"äpfel", 0, "Mo: 24.05.1993 (1/3)\nÄpfel kaufen\n\nbeim Bauern\n\nDi: 02.01.1990 (3/3)\n\nÄPFEL\n"},
        {"äpfel+bauer", 0, "Mo: 24.05.1993 (1/3)\nÄpfel kaufen\n\nbeim Bauern\n"},
        {"Birne,nichts", 0, "Mo: 01.01.1990 (2/3)\nnichts\n"},
        {"Birne", 1, ""},
    };
    for (const auto& c : cases) {
        Run r = search(c.term);
        EXPECT_EQ(r.status, c.status) << c.term;
        EXPECT_EQ(r.out, c.out) << c.term;
        EXPECT_EQ(r.err, "") << c.term;
    }
}

// Every byte a card can hold comes out as its character (the controls as
// their glyphs, never as line ends), however it falls among the others.
TEST_F(CardSearchCommand, EveryByteShowsAsItsCharacter) {
    std::vector<std::string> first(4), second(4);
    for (int b = 1; b < 256; ++b) {
        int at = b - 1;
        std::vector<std::string>& card = at < 216 ? first : second;
        card[size_t(at % 216 / 54)] += char(b);
    }
    // The first card already holds "0123" on its first line, as the digits follow each other in
    // byte order. With the same text put in front here, one term finds both cards; 4 + 39
    // characters still fit the line of 54.
    second[0] = "0123" + second[0];
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", first) + card_record("25.05.1993", second));
    std::string expected = "Mo: 24.05.1993 (1/2)\n";
    for (const std::string& line : first) expected += cp437::to_utf8(line) + "\n";
    expected += "\nDi: 25.05.1993 (2/2)\n" + cp437::to_utf8(second[0]) + "\n";
    EXPECT_EQ(search("0123").out, expected);
}

// As the printout takes a chain: from the matching card on while a card
// ends in "_", at most ten cards; a card shown in the chain before is not
// shown again, however it matched.
TEST_F(CardSearchCommand, PrintsTheChainFromTheMatchingCardOn) {
    // The "_" stands on the third line with an empty fourth, so the last line with text decides.
    // The second card also matches "haus" but was shown in the first one's chain and gets no title
    // of its own. Searching "zweite" starts at that card and does not go back to the one leading
    // to it.
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Haus am See", "", "mit Garten_"}) +
                                    card_record("25.05.1993", {"zweite Karte", "", "Haus", ""}) +
                                    card_record("26.05.1993", {"Haus drei"}));
    const struct {
        std::string term;
        std::string out;
    } cases[] = {
        {"haus",
         "Mo: 24.05.1993 (1/3)\nHaus am See\n\nmit Garten_\nzweite Karte\n\nHaus\n\n"
         "Mi: 26.05.1993 (3/3)\nHaus drei\n"},
        {"zweite", "Di: 25.05.1993 (2/3)\nzweite Karte\n\nHaus\n"},
        {"garten,zweite", "Mo: 24.05.1993 (1/3)\nHaus am See\n\nmit Garten_\nzweite Karte\n\nHaus\n"},
    };
    for (const auto& c : cases) {
        Run r = search(c.term);
        EXPECT_EQ(r.status, 0) << c.term;
        EXPECT_EQ(r.out, c.out) << c.term;
    }
}

TEST_F(CardSearchCommand, AChainStopsAfterTenCardsAndTheEleventhStartsItsOwn) {
    std::string file;
    // All twelve cards match and end in "_". Cards 1 to 10 make the first chain, card 11 opens the
    // second, and after card 12 the end of the file stops it.
    for (int i = 1; i <= 12; ++i) file += card_record("01.01.1990", {"Kette " + std::to_string(i) + "_"});
    put(home + "/GEDANKEN.TEL", file);
    std::string first = "Mo: 01.01.1990 (1/12)\n", second = "Mo: 01.01.1990 (11/12)\n";
    for (int i = 1; i <= 10; ++i) first += "Kette " + std::to_string(i) + "_\n";
    for (int i = 11; i <= 12; ++i) second += "Kette " + std::to_string(i) + "_\n";
    EXPECT_EQ(search("kette").out, first + "\n" + second);
}

// The file is searched in blocks; a chain that runs past a block's end reads on.
TEST_F(CardSearchCommand, AChainRunsOnPastTheBlockRead) {
    // With 226 bytes a card the file has 1,130,000 bytes. Cards 2048 and 4096 match and end in
    // "_", so cards 2049 and 4097, which do not match, must be fetched as well.
    const int n = 5000;
    std::string file;
    for (int i = 1; i <= n; ++i)
        file += card_record("01.01.1990", {i == 2048 || i == 4096 ? "Zauberwort_" : "Karte " + std::to_string(i)});
    put(home + "/GEDANKEN.TEL", file);
    EXPECT_EQ(search("zauberwort").out,
              "Mo: 01.01.1990 (2048/5000)\nZauberwort_\nKarte 2049\n\n"
              "Mo: 01.01.1990 (4096/5000)\nZauberwort_\nKarte 4097\n");
}

TEST_F(CardSearchCommand, AMissingFileIsEmptyAndNothingIsCreated) {
    // Status 1, nothing found, and not 2: without a card file the search acts as on an empty one.
    // The empty listing then shows that the search did not create it.
    EXPECT_EQ(search("x").status, 1);
    EXPECT_EQ(listing(home), std::vector<std::string>{});
    // A mistyped GEDAN_HOME is told, not "nothing found".
    std::string gone = root + "/nowhere";
    setenv("GEDAN_HOME", gone.c_str(), 1);
    Run r = search("x");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "gedan: Das Datenverzeichnis " + gone + " gibt es nicht.\n");
    EXPECT_FALSE(exists(gone));
}

// Three causes of status 2 in turn: a term of blanks, a directory in place of the card file, and a
// data directory that is an ordinary file.
TEST_F(CardSearchCommand, ErrorsGiveStatusTwoAndAGermanMessage) {
    Run r = search("   ");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Suchbegriff"), std::string::npos) << r.err;

    mkdir((home + "/GEDANKEN.TEL").c_str(), 0700);
    r = search("x");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("GEDANKEN.TEL ist ein Verzeichnis."), std::string::npos) << r.err;

    std::string file_home = root + "/datei";
    put(file_home, "kein Verzeichnis");
    setenv("GEDAN_HOME", file_home.c_str(), 1);
    r = search("x");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ist nicht nutzbar"), std::string::npos) << r.err;
}

TEST_F(CardSearchCommand, AnUnreadableCardFileIsAnError) {
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"x"}));
    chmod((home + "/GEDANKEN.TEL").c_str(), 0);
    // 2 with the message of a locked file: reading never meets a write protection.
    int status = as_ordinary_user([&] {
        Run r = search("x");
        return r.err.find("GEDANKEN.TEL: Der Zugriff ist nicht erlaubt.") == std::string::npos ? 100 : r.status;
    });
    EXPECT_EQ(status, 2);
}

TEST_F(CardSearchCommand, ATermWithCharactersNoCardCanHoldIsAnErrorNotAShorterTerm) {
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Äpfel am See"_cp, "Straße"_cp}) +
                                    card_record("25.05.1993", {"er sagte \"Hallo\" - 5 EUR ... Erdos"}));
    // Status 2 is for terms that cannot be turned into card characters, 1 for a usable term
    // without a match. "€" is searched as "EUR" and "…" as three dots, so both find the second
    // card. "Erdős" is accepted but does not match "Erdos". Beta finds "Straße" because code page
    // 437 has one character for both.
    const struct {
        const char* name;
        std::string term;
        int status;
    } cases[] = {
        {"latin-1 umlaut", "\xC4pfel", 2},
        {"lone continuation byte", "\x80see", 2},
        {"cut-off sequence", "see\xE2\x82", 2},
        {"no nearest character", "日本", 2},
        {"a control character", "a\x07", 2},
        // the nearest characters of the import find what it imported
        {"German quotes", "„Hallo“", 0},
        {"dash", "–", 0},
        {"euro sign", "5 €", 0},
        {"ellipsis", "…", 0},
        {"a letter code page 437 lacks", "Erdős", 1},
        {"parts of a term", "„Hallo“+€", 0},
        {"umlaut in UTF-8", "äpfel", 0},
        {"sharp s", "straße", 0},
        {"beta, drawn like sharp s", "Straβe", 0},
    };
    for (const auto& c : cases) {
        Run r = search(c.term);
        EXPECT_EQ(r.status, c.status) << c.name;
        // A refused term must print no cards at all; searching with the bad characters left out
        // could show cards that were not asked for.
        if (c.status == 2) {
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_NE(r.err.find("Codepage 437"), std::string::npos) << c.name << ": " << r.err;
        }
    }
}

}  // namespace
