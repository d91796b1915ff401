// "gedan --suche": what it prints, its exit status, and that it only reads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "cards/card_record.h"
#include "cards/command.h"
#include "platform/cp437.h"
#include "platform/temp_home.h"

namespace {

class CardSearchCommand : public TempHome {
protected:
    struct Run {
        int status;
        std::string out, err;
    };
    Run search(const std::string& term) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Run r{run_card_search_command(term, out, err), read_all(out), read_all(err)};
        std::fclose(out);
        std::fclose(err);
        return r;
    }
    static std::string read_all(std::FILE* f) {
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
                                    card_record("01.01.1990", {"nichts"}) + card_record("02.01.1990", {"", "ÄPFEL"_cp}));
    const struct {
        std::string term;
        int status;
        std::string out;
    } cases[] = {
        {"äpfel", 0, "Mo: 24.05.1993 (1/3)\nÄpfel kaufen\nbeim Bauern\n\nDi: 02.01.1990 (3/3)\nÄPFEL\n"},
        {"äpfel+bauer", 0, "Mo: 24.05.1993 (1/3)\nÄpfel kaufen\nbeim Bauern\n"},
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

TEST_F(CardSearchCommand, AMissingFileIsEmptyAndNothingIsCreated) {
    EXPECT_EQ(search("x").status, 1);
    EXPECT_EQ(listing(home), std::vector<std::string>{});
    std::string gone = root + "/nowhere";
    setenv("GEDAN_HOME", gone.c_str(), 1);
    EXPECT_EQ(search("x").status, 1);
    EXPECT_FALSE(exists(gone));
}

TEST_F(CardSearchCommand, ErrorsGiveStatusTwoAndAGermanMessage) {
    Run r = search("   ");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Suchbegriff"), std::string::npos) << r.err;

    mkdir((home + "/GEDANKEN.TEL").c_str(), 0700);
    r = search("x");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("GEDANKEN.TEL: Der Zugriff ist gesperrt!"), std::string::npos) << r.err;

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
        return r.err.find("GEDANKEN.TEL: Der Zugriff ist gesperrt!") == std::string::npos ? 100 : r.status;
    });
    EXPECT_EQ(status, 2);
}

TEST_F(CardSearchCommand, ATermWithCharactersNoCardCanHoldIsAnErrorNotAShorterTerm) {
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Äpfel am See"_cp, "Straße"_cp}));
    const struct {
        const char* name;
        std::string term;
        int status;
    } cases[] = {
        {"euro sign", "€see", 2},
        {"latin-1 umlaut", "\xC4pfel", 2},
        {"lone continuation byte", "\x80see", 2},
        {"cut-off sequence", "see\xE2\x82", 2},
        {"only characters without a byte", "€", 2},
        {"umlaut in UTF-8", "äpfel", 0},
        {"sharp s", "straße", 0},
        {"beta, drawn like sharp s", "Straβe", 0},
    };
    for (const auto& c : cases) {
        Run r = search(c.term);
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == 2) {
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_NE(r.err.find("Codepage 437"), std::string::npos) << c.name << ": " << r.err;
        }
    }
}

}  // namespace
