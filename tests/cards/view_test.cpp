// The card view on the headless screen: the menu and its rows, the page
// keys, new cards, editing, the date field, the search boxes and the state
// the view leaves behind.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "cards/card_record.h"
#include "cards/card_view_fixture.h"
#include "cards/cards.h"
#include "cards/view.h"
#include "editor/editor_fixture.h"
#include "frame/frame.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "settings/settings.h"

namespace {

// The tests here drive the whole view with scripted keys and judge it by the screen, the card file
// and the lines of GEDANKEN.INI, where index 0 is the last item, 1 the term, 2 the current card
// and 3 the last card found.
class CardViewTest : public CardViewFixture {
protected:
    std::vector<std::string> state() { return file_lines("GEDANKEN.INI"); }
    // Makes one key per byte with scan code 0, so it suits plain ASCII text; an umlaut in UTF-8
    // would arrive as two keys.
    static std::vector<Key> typed(const std::string& text) {
        std::vector<Key> ks;
        for (char c : text) ks.push_back(Key{uint8_t(c), 0});
        return ks;
    }
    static std::vector<Key> cat(std::initializer_list<std::vector<Key>> parts) {
        std::vector<Key> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    // "Haus" is on cards 1 and 3, "Garten" on cards 2 and 3, and only card 3 has both. The search
    // tests count on this. The "<b>" on card 1 tests the characters that delimit keys in the
    // menu's item text.
    void three_cards() {
        put("GEDANKEN.TEL", card_record("24.05.1993", {"Ein <b> Gedanke", "", "Haus"}) +
                                card_record("01.01.1990", {"zweite Karte", "Garten"}) +
                                card_record("01.03.1900", {"dritte", "Haus und Garten"}));
    }
};

TEST_F(CardViewTest, MenuShowsTheCardWithHeaderDimmedLinesAndTodayAsTitle) {
    three_cards();
    put("GEDANKEN.INI", " 10\r\na<b\r\n 1\r\n 0\r\n");
    std::string screen = screen_after({});
    // Thursday, 5 March 2026.
    EXPECT_NE(screen.find(" Donnerstag, 05.03.2026 "), std::string::npos) << screen;
    EXPECT_NE(screen.find("Neuen Gedankenbox schreiben"), std::string::npos) << screen;
    // Angle brackets mark the keys in the item text, so those in a term or a card are shown as «
    // and » instead.
    EXPECT_NE(screen.find("Suchbegriff: a«b"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Mo: 24.05.1993   (1/3)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Ein «b» Gedanke"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Zettel nach Datum neu sortieren"), std::string::npos) << screen;
    // Rows of the menu at row 4: items 1, 2, separator, header, four lines, separator, 10...
    EXPECT_NE(row(8).find("Mo: 24.05.1993   (1/3)"), std::string::npos) << screen;
    EXPECT_NE(row(9).find("Ein «b» Gedanke"), std::string::npos) << screen;
    EXPECT_NE(row(14).find("Vorwärts  suchen"), std::string::npos) << screen;
    // The bar stands on the remembered item; the card's lines are dimmed.
    const size_t col = 14;  // CP437 cells: the menu's inside
    // Row 14 carries the bar and must differ from row 15, a normal item like row 16. Rows 9 and 10
    // are lines of the card, alike among themselves but different from a normal item.
    EXPECT_NE(attr(14, col), attr(15, col));
    EXPECT_EQ(attr(15, col), attr(16, col));
    EXPECT_NE(attr(9, col), attr(15, col));
    EXPECT_EQ(attr(9, col), attr(10, col));
}

// The items text byte for byte: the numbers GEDANKEN.INI stores are the
// items' places in it.
TEST(CardMenuItems, TheItemsInTheirPlaces) {
    // Separators, the card's header and its four text lines take up places too: the header is item
    // 4, the lines are 5 to 8, and "Vorwärts  suchen" is item 10. Adding or removing an item
    // shifts the numbers after it, and state files already written would then put the bar on
    // another item.
    CardView v;
    v.store.state.search_term = "haus";
    v.store.state.current_card = 2;
    v.store.card_count = 3;
    v.store.card.date = "24.05.1993";
    v.store.card.text_lines = {"eins", "", "<drei>", ""};
    const std::string esc(1, '\x1b');
    // Each item is its key in angle brackets followed by its text, and an empty card line becomes
    // two blanks. The brackets of "<drei>" turn into the CP437 bytes AE and AF. The literal is
    // split after \xAE because the "d" of "drei" would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(card_menu_items(v), "<N >Neuen Gedankenbox schreiben<S >Suchbegriff: haus<- ><" + esc + " >" +
                                      card_header("24.05.1993", 2, 3) + "<" + esc + "x>eins<" + esc + "x>  <" + esc +
                                      "x>\xAE"
                                      "drei\xAF<" +
                                      esc + "x>  <- >" + "<V >Vorwärts  suchen<R >Rückwärts suchen"_cp +
                                      "<d >Zettel drucken<a >Zettel aendern<t >Datum  aendern"
                                      "<u >Zettel nach Datum neu sortieren<Q >Quit");
}

TEST_F(CardViewTest, ALongSearchTermFromTheStateFileKeepsTheMenuInPlace) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\nHaus\r\n 1\r\n 0\r\n");
    screen_after({});
    // The screen with a short term is the pattern that the long terms are compared with.
    const std::vector<std::string> normal = rows;
    const std::string forty_one(41, 'x');
    const struct {
        const char* name;
        std::string term;
        std::string shown;
    } cases[] = {
        {"as wide as the input field", forty_one, forty_one},
        {"wider than the screen", forty_one + std::string(100, 'y'), forty_one},
        {"with brackets", "<" + std::string(70, 'z'), "«" + std::string(40, 'z')},
    };
    // Only 41 characters of a term are shown. For the last case these are the opening bracket,
    // drawn as «, and 40 times "z".
    for (const auto& c : cases) {
        put("GEDANKEN.INI", " 1\r\n" + c.term + "\r\n 1\r\n 0\r\n");
        std::string screen = screen_after({});
        EXPECT_NE(row(6).find("Suchbegriff: " + c.shown + " "), std::string::npos) << c.name << "\n" << screen;
        // row() counts from 1 and the saved rows from 0. The rows compared lie above and below the
        // search item, so a menu that grew wider or moved would show in them.
        for (int r : {5, 8, 9, 14, 20}) EXPECT_EQ(row(r), normal[size_t(r - 1)]) << c.name << " row " << r;
    }
    // The term itself stays as it was.
    run({keys::esc});
    // Only the display was cut: leaving the view writes all 71 characters back, with the original
    // bracket.
    EXPECT_EQ(state()[1], "<" + std::string(70, 'z'));
}

// The letter "Q" has the code 81, which is also the scan code of PgDn. A key may page only if it
// came as an extended key; otherwise quitting with Q on card 2 would first move on to card 3.
TEST_F(CardViewTest, PageKeysMoveOnlyWhenExtendedAndStopAtTheEnds) {
    three_cards();
    const struct {
        const char* name;
        std::vector<Key> ks;
        const char* card;
    } cases[] = {
        {"PgDn twice", {keys::pgdn, keys::pgdn, keys::esc}, " 3"},
        {"PgDn past the end", {keys::pgdn, keys::pgdn, keys::pgdn, keys::pgdn, keys::esc}, " 3"},
        {"PgUp on card 1", {keys::pgup, keys::esc}, " 1"},
        {"Ctrl+PgDn then PgUp", {keys::ctrl_pgdn, keys::pgup, keys::esc}, " 2"},
        {"Ctrl+PgUp", {keys::ctrl_pgdn, keys::ctrl_pgup, keys::esc}, " 1"},
        {"Q quits and does not page", {keys::pgdn, Key{'Q', 16}}, " 2"},
        {"Left leaves", {keys::pgdn, keys::left}, " 2"},
    };
    for (const auto& c : cases) {
        // Every case starts on card 1 again, because the run before it stored its own last card.
        put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
        run(c.ks);
        ASSERT_GE(state().size(), 3u) << c.name;
        EXPECT_EQ(state()[2], c.card) << c.name;
    }
}

// "(1/0)" is card 1 of an empty file. The first Esc closes the editor and stores the card, the
// second leaves the view, which then writes the state file.
TEST_F(CardViewTest, FirstStartShowsCardOneOfNoneAndANewCardGetsTodaysDate) {
    std::string screen = screen_after({});
    EXPECT_NE(screen.find("(1/0)"), std::string::npos) << screen;
    run(cat({{Key{'N', 49}}, typed("Milch kaufen"), {keys::esc, keys::esc}}));
    EXPECT_EQ(get("GEDANKEN.TEL"), card_record("05.03.2026", {"Milch kaufen"}));
    EXPECT_EQ(state()[2], " 1");
    screen = screen_after({});
    EXPECT_NE(screen.find("Do: 05.03.2026   (1/1)"), std::string::npos) << screen;
}

TEST_F(CardViewTest, PgDnInTheNewCardEditorOpensTheNextAndAnEmptyCardIsNotStored) {
    three_cards();
    std::string before = get("GEDANKEN.TEL");
    // The second PgDn leaves a blank card and the last one opens another that Esc closes. Neither
    // is stored, so the three cards become five and not seven.
    run(cat({{Key{'N', 49}},
             typed("vier"),
             {keys::pgdn},
             {keys::pgdn},
             typed("fuenf"),
             {keys::pgdn, keys::esc, keys::esc}}));
    std::string after = get("GEDANKEN.TEL");
    ASSERT_EQ(after.size(), 5u * 226);
    EXPECT_EQ(after.substr(3 * 226), card_record("05.03.2026", {"vier"}) + card_record("05.03.2026", {"fuenf"}));
    EXPECT_EQ(state()[2], " 5");  // the last card written
    // Opening the editor and leaving it without typing adds no card and keeps the current one.
    run({Key{'N', 49}, keys::esc, keys::esc});
    EXPECT_EQ(get("GEDANKEN.TEL").size(), 5u * 226);
    EXPECT_EQ(state()[2], " 5");
}

TEST_F(CardViewTest, EditingStoresTheCardAsTypedAndPgDnMovesToTheNext) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
    std::string screen = screen_after({Key{'a', 30}});
    EXPECT_NE(screen.find("Mo: 24.05.1993"), std::string::npos) << screen;
    EXPECT_NE(screen.find("╔"), std::string::npos) << screen;  // the double frame of an existing card
    // End puts the cursor behind "Gedanke" on the first line. PgDn stores the card and moves on to
    // card 2. One Esc is enough to leave after that, whereas the editor for new cards stays open
    // after PgDn and needs two.
    run(cat({{Key{'a', 30}}, {keys::end}, typed("!"), {keys::pgdn, keys::esc}}));
    std::string after = get("GEDANKEN.TEL");
    // The « and » belong to the menu's display only; the file must keep the brackets as they were
    // typed.
    EXPECT_EQ(after.substr(0, 226), card_record("24.05.1993", {"Ein <b> Gedanke!", "", "Haus"}));  // no « »
    EXPECT_EQ(state()[2], " 2");
    // "Zettel aendern" is item 13, which the view remembers as the last one chosen.
    EXPECT_EQ(state()[0], " 13");
}

TEST_F(CardViewTest, TheDateFieldChangesOnlyTheDateAndEscKeepsIt) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
    std::string before = get("GEDANKEN.TEL");
    // The first Esc drops the half-typed date and the second leaves the view, so not a byte of the
    // file may differ.
    run(cat({{Key{'t', 20}}, typed("3112"), {keys::esc, keys::esc}}));
    EXPECT_EQ(get("GEDANKEN.TEL"), before);
    // The field takes the eight digits without their dots. 31.02.1994 is stored as typed, while
    // the zeros further down count as no date and become today's.
    run(cat({{Key{'t', 20}}, typed("31021994"), {keys::enter, keys::esc}}));
    EXPECT_EQ(get("GEDANKEN.TEL").substr(0, 226), card_record("31.02.1994", {"Ein <b> Gedanke", "", "Haus"}));
    run(cat({{Key{'t', 20}}, typed("00000000"), {keys::enter, keys::esc}}));
    EXPECT_EQ(get("GEDANKEN.TEL").substr(0, 10), "05.03.2026");
    // Compared with the file from before all three runs: a change to card 1 must not touch the
    // records behind it.
    EXPECT_EQ(get("GEDANKEN.TEL").substr(226), before.substr(226));
}

// The cursor starts on the first digit and steps over the dots. "3112" therefore replaces day and
// month and leaves 1993, and four steps to the right lead from the day straight to the year.
// Digits past the eighth do not spill into the card's text.
TEST_F(CardViewTest, TypingIntoTheDateFieldOverwritesTheDigitsFromTheFirstOn) {
    three_cards();
    const struct {
        const char* name;
        std::vector<Key> ks;
        const char* date;
    } cases[] = {
        {"day and month", typed("3112"), "31.12.1993"},
        {"the day only", typed("01"), "01.05.1993"},
        {"a whole date", typed("02011995"), "02.01.1995"},
        {"past the last digit", typed("0101199999"), "01.01.1999"},
        {"right to the year", cat({{keys::right, keys::right, keys::right, keys::right}, typed("2001")}), "24.05.2001"},
    };
    for (const auto& c : cases) {
        put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
        // The card is written afresh for each case, since the digits that are not typed over come
        // from the stored date.
        put("GEDANKEN.TEL", card_record("24.05.1993", {"Ein <b> Gedanke", "", "Haus"}));
        run(cat({{Key{'t', 20}}, c.ks, {keys::enter, keys::esc}}));
        EXPECT_EQ(get("GEDANKEN.TEL").substr(0, 10), c.date) << c.name;
    }
}

TEST_F(CardViewTest, SearchFindsOnwardsAndNotFoundOffersTheOtherDirection) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
    // Enter the term: the bar goes to "Vorwärts suchen"; V finds card 3.
    run(cat({{Key{'S', 31}}, typed("haus+garten"), {keys::enter, Key{'V', 47}, keys::esc}}));
    // On the last card the bar offers the backward search.
    EXPECT_EQ(state(), (std::vector<std::string>{" 11", "haus+garten", " 3", " 3"}));
    // Up moves the bar off the remembered item before V searches forwards from card 3. Nothing
    // follows it, so the card stays and the bar goes back to item 11, the backward search.
    run({keys::up, Key{'V', 47}, keys::esc});
    EXPECT_EQ(state()[0], " 11");  // backwards next
    EXPECT_EQ(state()[2], " 3");
    run({Key{'R', 19}, keys::esc});
    EXPECT_EQ(state()[2], " 3");  // "Haus" and "Garten" are on cards 1 and 2, not both
    // 41 times Del clears the whole width of the field. Backwards from card 3 the search passes
    // card 2, which has no "Haus", and stops at card 1; card 3 has the word too but is the start
    // card.
    run(cat({{Key{'S', 31}}, std::vector<Key>(41, keys::del), typed("HAUS"), {keys::enter, Key{'R', 19}, keys::esc}}));
    EXPECT_EQ(state()[2], " 1");
}

TEST_F(CardViewTest, AnEmptyTermOrEscKeepsTheOldOneAndSearchingWithoutATermGoesToIt) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
    // Without a term there is nothing to look for, so the bar goes to item 2, where the term is
    // entered.
    run({Key{'V', 47}, keys::esc});
    EXPECT_EQ(state()[0], " 2");
    run(cat({{Key{'S', 31}}, typed("Garten"), {keys::enter, keys::esc}}));
    EXPECT_EQ(state()[1], "Garten");
    // Clearing the field and pressing Enter does not erase the stored term.
    run(cat({{Key{'S', 31}}, std::vector<Key>(41, keys::del), {keys::enter, keys::esc}}));
    EXPECT_EQ(state()[1], "Garten");
    run(cat({{Key{'S', 31}}, typed("x"), {keys::esc, keys::esc}}));
    EXPECT_EQ(state()[1], "Garten");
    // The box offers the term: typing replaces it, a cursor key first keeps it.
    run(cat({{Key{'S', 31}}, typed("haus"), {keys::enter, keys::esc}}));
    EXPECT_EQ(state()[1], "haus");
    run(cat({{Key{'S', 31}}, typed("garten"), {keys::enter, keys::esc}}));
    EXPECT_EQ(state()[1], "garten");
    // The cursor key moves behind the "g" and ends the offer to replace the term, so the "x" is
    // inserted there.
    run(cat({{Key{'S', 31}, keys::right}, typed("x"), {keys::enter, keys::esc}}));
    EXPECT_EQ(state()[1], "gxarten");
}

TEST_F(CardViewTest, SortOrdersTheFileAndTheViewReadsTheNewOrder) {
    put("GEDANKEN.TEL",
        card_record("02.01.1995", {"a"}) + card_record("01.01.1994", {"b"}) + card_record("15.06.1994", {"c"}));
    put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
    // The script ends while the view is still open, so the screen shows what it read after
    // sorting: card 1 is now the one from 1994 that was second before.
    std::string screen = screen_after({Key{'u', 22}});
    EXPECT_NE(screen.find("Sa: 01.01.1994   (1/3)"), std::string::npos) << screen;
    EXPECT_EQ(get("GEDANKEN.TEL"),
              card_record("01.01.1994", {"b"}) + card_record("15.06.1994", {"c"}) + card_record("02.01.1995", {"a"}));
}

// Each pass follows the same failure one key further: the error box, the editor with the text
// still in it, the box with the rescue file, and the end of the run. The fault is set anew for
// every pass.
TEST_F(CardViewTest, AFailedWriteShowsTheBoxAndLeavesTheStateFileAlone) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 2\r\n");
    dos_inject_write_fault(ENOSPC, 2);
    std::string screen = screen_after(cat({{Key{'a', 30}}, typed("x"), {keys::esc}}));
    EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\GEDANKEN.TEL"), std::string::npos) << screen;
    // The script ran out with the box still open, so what the view holds has to be closed before
    // the next pass starts it again.
    close_everything_open();
    // The error box, then the card in the editor again with its text.
    dos_inject_write_fault(ENOSPC, 2);
    // The first Esc tries to store the card and brings up the box, the second closes the box. End
    // then reaches the editor, where the typed "x" still stands before the old text.
    screen = screen_after(cat({{Key{'a', 30}}, typed("x"), {keys::esc, keys::esc, keys::end}}));
    EXPECT_EQ(screen.find(" FEHLER "), std::string::npos) << screen;
    EXPECT_NE(screen.find("│Quit│"), std::string::npos) << "the editor's button\n" << screen;
    EXPECT_NE(screen.find("║ xzweite Karte"), std::string::npos) << screen;
    close_everything_open();
    // A second failure: the box naming the rescue file with the card's text.
    dos_inject_write_fault(ENOSPC, 2);
    screen = screen_after(cat({{Key{'a', 30}}, typed("x"), {keys::esc, keys::esc, keys::esc}}));
    EXPECT_NE(screen.find("Der Text steht jetzt in:"), std::string::npos) << screen;
    close_everything_open();
    dos_inject_write_fault(ENOSPC, 2);
    // The third Esc tries to store again and fails, and the fourth closes the box that names the
    // rescue file.
    run(cat({{Key{'a', 30}}, typed("x"), {keys::esc, keys::esc, keys::esc, keys::esc}}));
    // The state file must still hold the bytes put there at the start, even after the run has gone
    // through to its end.
    EXPECT_EQ(get("GEDANKEN.INI"), " 1\r\n \r\n 2\r\n");
    std::string rescues = root + "/user/.local/state/gedan";
    std::vector<std::string> names = listing(rescues);
    ASSERT_FALSE(names.empty());
    // The rescue file's name carries the number of the card that could not be written, here card
    // 2.
    EXPECT_EQ(names.back().rfind("KARTE-2-", 0), 0u) << names.back();
    std::string rescued = TempHome::get(rescues + "/" + names.back());
    EXPECT_NE(rescued.find("\r\nx"), std::string::npos) << rescued;
}

TEST_F(CardViewTest, F2LeavesForTheBarAndF1ShowsTheHelp) {
    three_cards();
    std::string screen = screen_after({keys::f1});
    EXPECT_NE(screen.find("Die Gedankenbox ist eine Kartei"), std::string::npos) << screen;
    run({keys::f2});
    // F2 ends the view and leaves "<" as the next key, so whoever reads keys after the view
    // receives it.
    EXPECT_EQ(read_key(), (Key{'<', 0}));
}

}  // namespace

namespace {

// Another program appends to the card file while the view holds it (the
// printout into the card file stands for it): the edited card is not
// written but goes to a rescue file named in a box, and the view reads the
// file as it is now.
TEST_F(CardViewTest, ACardFileChangedFromOutsideIsNotWrittenOver) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 2\r\n");
    // With the printer set to the card file itself, "d" appends the printout to it, which changes
    // the file while the view has it open.
    setenv("GEDAN_PRINTER", ("file:" + host("GEDANKEN.TEL")).c_str(), 1);
    std::string screen = screen_after(cat({{Key{'d', 32}, Key{'a', 30}}, typed("x"), {keys::esc}}));
    EXPECT_NE(screen.find("ACHTUNG: Datei inzwischen geändert"), std::string::npos) << screen;
    EXPECT_NE(screen.find("C:\\GEDANKEN.TEL"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Ihr Text steht jetzt in:"), std::string::npos) << screen;

    // The first pass made the card file longer, so it is put back to three cards before the bytes
    // are compared.
    three_cards();
    const std::string before = get("GEDANKEN.TEL");
    // The three Escs leave the editor, close the box with the rescue file and leave the view.
    run(cat({{Key{'d', 32}, Key{'a', 30}}, typed("x"), {keys::esc, keys::esc, keys::esc}}));
    const std::string after = get("GEDANKEN.TEL");
    // The file must have grown, or the printout never reached it and the next check would prove
    // nothing.
    ASSERT_GT(after.size(), before.size());
    // The old bytes are unchanged as a whole, so the "x" typed into card 2 is not among them; it
    // has to turn up in the rescue file instead.
    EXPECT_EQ(after.substr(0, before.size()), before) << "the card is not written";
    std::string rescues = root + "/user/.local/state/gedan";
    std::vector<std::string> names = listing(rescues);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back().rfind("KARTE-2-", 0), 0u) << names.back();
    std::string rescued = TempHome::get(rescues + "/" + names.back());
    EXPECT_NE(rescued.find("\r\nxzweite Karte"), std::string::npos) << rescued;
}

}  // namespace

namespace {

// A card file nobody may write (0444): it opens, pages and searches, root
// included; every choice that would write refuses at once, before an editor
// or a field opens, with the locked box, and the view goes on.
TEST_F(CardViewTest, AReadOnlyCardFileBrowsesAndSearchesAndRefusesEveryWrite) {
    three_cards();
    put("GEDANKEN.INI", " 1\r\n \r\n 1\r\n");
    chmod((home + "/GEDANKEN.TEL").c_str(), 0444);
    const std::string before = get("GEDANKEN.TEL");
    // Searching needs no right to write the card file: from card 1 forwards "garten" is found on
    // card 2, and that position is still stored in the state file.
    run(cat({{Key{'S', 31}}, typed("garten"), {keys::enter, Key{'V', 47}, keys::esc}}));
    EXPECT_EQ(state()[2], " 2");
    // These are the choices that would write: a new card, editing, the date, sorting and Del.
    // Every pass begins on card 2.
    for (Key k : {Key{'N', 49}, Key{'a', 30}, Key{'t', 20}, Key{'u', 22}, keys::del}) {
        SCOPED_TRACE(int(k.ascii));
        std::string screen = screen_after({k});
        EXPECT_NE(screen.find("Der Zugriff ist gesperrt!"), std::string::npos) << screen;
        // The titles of the editors must be missing from the screen, which shows that the refusal
        // came before anything could be typed and lost.
        EXPECT_EQ(screen.find("Neuer Gedankenbox"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("Bearbeite:"), std::string::npos) << screen;
        close_everything_open();
        // The box closes and the view goes on: the next card, then leave.
        run({k, keys::esc, keys::pgdn, keys::esc});
        EXPECT_EQ(state()[2], " 3");
        // Goes back to card 2, where the next key's pass expects to start.
        run({keys::pgup, keys::esc});
    }
    EXPECT_EQ(get("GEDANKEN.TEL"), before);
}

}  // namespace
