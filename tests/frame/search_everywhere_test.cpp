// The list of the search over everything: how a place reads as a line, and
// where the part found is marked in it.
#include <gtest/gtest.h>

#include "exchange/search_all.h"
#include "frame/frame.h"
#include "platform/text/cp437.h"

namespace {

// Builds places by hand as a search could find them, turns each into a line with search_place_line
// and compares the result with the marked part put in brackets. Two helpers locate the part in the
// place's own text, with the same term preparation that is used again for the line. One table
// gives place, term, width and wanted line, and a single loop runs every case.
SearchPlace card(int32_t n, const std::string& date, const std::string& text, const std::string& term) {
    SearchPlace p;
    p.kind = SearchPlace::in_card;
    p.card = n;
    p.date = date;
    p.text = text;
    // first_part_at also fills found_length. In the date case the text "Milch" does not hold
    // 01.20, so the mark must come from the date, found with the term handed to search_place_line.
    p.found_at = first_part_at(prepare_search_term(term), text, p.found_length);
    return p;
}

SearchPlace chapter_line(int chapter, const std::string& title, int page, int line, const std::string& text,
                         const std::string& term) {
    SearchPlace p;
    p.kind = SearchPlace::in_chapter;
    p.chapter = chapter;
    p.title = title;
    p.page = page;
    p.line = line;
    p.text = text;
    p.found_at = first_part_at(prepare_search_term(term), text, p.found_length);
    return p;
}

// The line with the marked part in brackets.
std::string marked(const PickLine& l) {
    // A negative mark_at stands for no mark, and must be caught before the casts to size_t turn it
    // into a huge offset.
    if (l.mark_at < 0) return l.text;
    return l.text.substr(0, size_t(l.mark_at)) + "[" + l.text.substr(size_t(l.mark_at), size_t(l.mark_length)) + "]" +
           l.text.substr(size_t(l.mark_at + l.mark_length));
}

TEST(SearchPlaceLine, LabelsAndMarksForEachKindOfPlace) {
    SearchPlace memo;
    memo.kind = SearchPlace::in_memo;
    memo.line = 3;
    memo.text = "Ein zauberhafter Tag";
    memo.found_at = 4;
    memo.found_length = 6;
    const std::string long_text =
        "Am Anfang war es nur ein Gedanke, dann eine Notiz und schliesslich ein Zauber, der blieb.";
    const struct {
        SearchPlace place;
        std::string term;
        size_t width;
        std::string line;
    } cases[] = {
        {card(17, "03.01.2027", "Einkaufen: Milch, Brot", "brot"), "brot", 74,
         "Karte 17  So: 03.01.2027  Einkaufen: Milch, [Brot]"},
        // Only the date holds the term: the date is marked.
        {card(2, "03.01.2027", "Milch", "01.20"), "01.20", 74, "Karte 2  So: 03.[01.20]27  Milch"},
        {memo, "zauber", 74, "Memo, Zeile 3  Ein [zauber]hafter Tag"},
        {chapter_line(3, "Reisen", 7, 4, "  Hier ist der Zauber", "zauber"), "zauber", 74,
         "Kap. 3 \xAFReisen\xAE, S. 7, Z. 4    Hier ist der [Zauber]"},
        {chapter_line(10, "", 1, 12, "zauber", "zauber"), "zauber", 74, "Kap. 10, S. 1, Z. 12  [zauber]"},
        // Too long: a window around the part, "..." where it is cut.
        {chapter_line(1, "", 2, 3, long_text, "zauber"), "zauber", 60,
         "Kap. 1, S. 2, Z. 3  ...iesslich ein [Zauber], der blieb."},
        {chapter_line(1, "", 2, 3, long_text, "anfang"), "anfang", 60,
         "Kap. 1, S. 2, Z. 3  Am [Anfang] war es nur ein Gedanke, dan..."},
    };
    for (const auto& c : cases) {
        PickLine line = search_place_line(c.place, prepare_search_term(c.term), c.width);
        EXPECT_EQ(cp437::to_utf8(marked(line)), cp437::to_utf8(c.line)) << c.term;
        // The width binds the line without the test's brackets: the "anfang" case fills all 60
        // columns, and its bracketed form is 62 long.
        EXPECT_LE(line.text.size(), c.width) << c.term;
    }
}

}  // namespace
