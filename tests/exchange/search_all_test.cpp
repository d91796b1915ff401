// "gedan --suche --alles": which pages of a document match a term, and what
// the command prints after the cards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "exchange/exchange_support.h"
#include "exchange/search_all.h"
#include "platform/temp_home.h"
#include "platform/text/cp437.h"

namespace {

std::string crlf_lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Page number and the numbers of its shown lines, e.g. "2:1,15".
std::string hits_text(const std::vector<PageHit>& hits) {
    std::string s;
    for (const PageHit& h : hits) {
        s += (s.empty() ? "" : " ") + std::to_string(h.page) + ":";
        for (size_t i = 0; i < h.lines.size(); ++i) s += (i ? "," : "") + std::to_string(h.lines[i].first);
    }
    return s;
}

TEST(MatchingPages, EveryPlusPartOnTheSamePageAnyCommaPartAndCaseFolded) {
    // Pages of 15: "Haus" on page 1 line 2, "Garten" on page 1 line 15 and page 2 line 1,
    // "Äpfel" on page 3 line 7; page 4 empty.
    std::vector<std::string> lines(60);
    lines[1] = "Das Haus";
    lines[14] = "der GARTEN   ";
    lines[15] = "Garten allein";
    lines[36] = "ÄPFEL und haus"_cp;
    const struct {
        std::string term, hits;
    } cases[] = {
        {"haus", "1:2 3:7"},
        {"Haus+Garten", "1:2,15"},  // both on page 1; page 2 has Garten only
        {"haus + garten", "1:2,15"},
        {"Garten,äpfel", "1:15 2:1 3:7"},
        {"äpfel+haus", "3:7"},  // both parts in one line
        {"haus der", ""},       // a plain term is looked for within a line
        {"der garten", "1:15"},
        {"Birne", ""},
        {"Birne,", "1:2,15 2:1 3:7"},  // an empty alternative: every page with text, its lines
        {"+", "1:2,15 2:1 3:7"},
        {"haus++", "1:2 3:7"},  // empty parts restrict nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(hits_text(matching_pages(prepare_search_term(cp437::from_utf8(c.term)), lines, 15)), c.hits)
            << c.term;
}

TEST(MatchingPages, ThePageOfAShortDocumentAndTheLastShortPage) {
    std::vector<std::string> memo(15);
    memo[14] = "zuletzt";
    EXPECT_EQ(hits_text(matching_pages(prepare_search_term("zuletzt"), memo, 15)), "1:15");
    std::vector<std::string> chapter(756);  // a 50-row chapter: 51 pages of 15, the last of 6 lines
    chapter[755] = "ganz hinten";
    EXPECT_EQ(hits_text(matching_pages(prepare_search_term("hinten"), chapter, 15)), "51:6");
    EXPECT_EQ(page_hit_output("Memo", PageHit{1, {{3, "Zeile"}, {12, "Größe"_cp}}}), "Memo\n 3: Zeile\n12: Größe\n");
}

class SearchAll : public TempHome {
protected:
    CommandRun search(const std::string& term) {
        return run_captured([&](std::FILE* out, std::FILE* err) { return run_search_all_command(term, out, err); });
    }
};

TEST_F(SearchAll, PrintsTheCardsThenTheMemoThenEachChapterPageWithItsLines) {
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Haus am See"}));
    put(home + "/AT.NRT", crlf_lines({"Einkauf", " ", "haus putzen", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
                                      " ", " ", "05-24-1993", "10:00:00"}));
    put(home + "/AT.N0", crlf_lines({" 3", "Briefe", " ", "Größe »x«"_cp}));
    std::vector<std::string> chapter(100, " ");
    chapter[96] = "Das HAUS steht";  // line 97: page 7, line 7
    put(home + "/AT.N3", crlf_lines(chapter));
    put(home + "/AT.N12", crlf_lines({"ein Haus"}));
    CommandRun r = search("haus");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "Mo: 24.05.1993 (1/1)\nHaus am See\n"
              "\nMemo\n 3: haus putzen\n"
              "\nKapitel 3 »Größe »x««, Seite 7\n 7: Das HAUS steht\n"
              "\nKapitel 12, Seite 1\n 1: ein Haus\n");
    // The stamp lines of the memo are not its text.
    EXPECT_EQ(search("10:00").status, 1);
}

TEST_F(SearchAll, StatusZeroForAPageAloneOneForNothingTwoForABadTerm) {
    put(home + "/AT.N1", crlf_lines({"nur hier"}));
    CommandRun r = search("hier");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Kapitel 1, Seite 1\n 1: nur hier\n");
    EXPECT_EQ(search("nirgends").status, 1);
    EXPECT_EQ(search("  ").status, 2);
    // No data directory: told (a mistyped GEDAN_HOME), and nothing made.
    setenv("GEDAN_HOME", (root + "/neu").c_str(), 1);
    EXPECT_EQ(search("hier").status, 2);
    struct stat st;
    EXPECT_NE(stat((root + "/neu").c_str(), &st), 0);
}

TEST_F(SearchAll, AnUnreadableChapterIsToldWithItsName) {
    put(home + "/AT.N2", crlf_lines({"geheim"}));
    chmod((home + "/AT.N2").c_str(), 0);
    int status = as_ordinary_user([&] {
        CommandRun r = search("geheim");
        return r.err == "gedan: " + home + "/AT.N2: Der Zugriff ist nicht erlaubt.\n" ? r.status : 100;
    });
    EXPECT_EQ(status, 2);
}

// The list inside the program and the command name the same places: the
// step-by-step run's pages, written as the command writes them, are the
// command's, and its cards are the cards the command prints.
TEST_F(SearchAll, TheStepwiseRunFindsThePlacesTheCommandPrints) {
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Haus am See"}) + card_record("25.05.1993", {"leer"}) +
                                    card_record("26.05.1993", {"", "ein HAUSboot"}));
    put(home + "/AT.NRT", crlf_lines({"Einkauf", " ", "haus putzen"}));
    put(home + "/AT.N0", crlf_lines({" 3", "Briefe", " ", "Reisen"}));
    std::vector<std::string> chapter(100, " ");
    chapter[96] = "Das HAUS steht";
    chapter[98] = "  noch ein Haus";
    put(home + "/AT.N3", crlf_lines(chapter));
    put(home + "/AT.N15", crlf_lines({"Haus zuletzt"}));
    const std::string out = search("haus").out;

    dos_init(false);
    SearchAllRun run;
    SearchAllFound found;
    search_all_begin(run, "haus", 15);
    int steps = 0;
    while (search_all_step(run, found)) ++steps;
    EXPECT_FALSE(search_all_running(run));
    EXPECT_EQ(run.error, 0);
    EXPECT_GE(steps, 16);  // a block of cards, the memo, 15 chapters
    EXPECT_EQ(found.cards, (std::vector<int32_t>{1, 3}));
    std::string pages;
    for (size_t i = 0; i < found.pages.size();) {
        const SearchPlace& p = found.pages[i];
        PageHit hit{p.page, {}};
        for (; i < found.pages.size() && found.pages[i].chapter == p.chapter && found.pages[i].page == p.page; ++i)
            hit.lines.emplace_back(found.pages[i].line, found.pages[i].text);
        std::string title = cp437::to_utf8(p.title);
        std::string heading = p.kind == SearchPlace::in_memo
                                  ? "Memo"
                                  : "Kapitel " + std::to_string(p.chapter) + (title.empty() ? "" : " »" + title + "«") +
                                        ", Seite " + std::to_string(p.page);
        pages += "\n" + page_hit_output(heading, hit);
    }
    EXPECT_EQ(out.substr(out.find("\nMemo")), pages);
    EXPECT_NE(out.find("(1/3)"), std::string::npos);
    EXPECT_NE(out.find("(3/3)"), std::string::npos);
    EXPECT_EQ(out.find("(2/3)"), std::string::npos);

    // Where the part stands: the cursor column of a line, the mark of a card.
    const SearchPlace& indented = found.pages[2];
    EXPECT_EQ(indented.line, 9);
    EXPECT_EQ(indented.column, 11);
    int error = 0;
    SearchPlace card = read_card_place(run.term, 3, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(card.date, "26.05.1993");
    EXPECT_EQ(card.text, "ein HAUSboot");
    EXPECT_EQ(card.found_at, 4);
    EXPECT_EQ(card.found_length, 4);
}

TEST_F(SearchAll, TheStepwiseRunStopsAtAnUnreadableFile) {
    put(home + "/AT.N1", crlf_lines({"Haus"}));
    put(home + "/AT.N2", crlf_lines({"geheim"}));
    chmod((home + "/AT.N2").c_str(), 0);
    int status = as_ordinary_user([&] {
        dos_init(false);
        SearchAllRun run;
        SearchAllFound found;
        search_all_begin(run, "haus", 15);
        while (search_all_step(run, found)) {}
        return run.error == dos_error::access_denied && run.failed_file == "AT.N2" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
