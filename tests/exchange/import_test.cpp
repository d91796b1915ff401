// The import of cards: notes wrapped and chained into cards, text in
// paragraphs, the CSV of the export row by row, and the card file replaced
// only by a complete new one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>

#include "base/errors.h"
#include "cards/print.h"
#include "exchange/card_csv.h"
#include "exchange/exchange_support.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/files/bulk_files.h"
#include "platform/files/data_dir.h"
#include "platform/temp_home.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

using Lines = std::vector<std::string>;

// n words of the given length, "0123456789" cut to it, one blank apart.
std::string words(int n, size_t length) {
    // The result has n * length + n - 1 characters: words(5, 10) is 5 * 10 + 4 = 54, exactly one
    // card line, and words(6, 10) is 65. The digit string holds ten characters, so a length above
    // 10 still gives words of ten.
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + std::string("0123456789").substr(0, length);
    return s;
}

// Drops the blanks that pad a stored line on its right, so the tables below can write "kurz"
// instead of a full-width line. Blanks on the left stay and are compared.
std::vector<Lines> trimmed(const std::vector<Card>& cards) {
    std::vector<Lines> out;
    for (const Card& c : cards) {
        Lines lines;
        for (const std::string& l : c.text_lines) lines.push_back(rtrim(l));
        out.push_back(lines);
    }
    return out;
}

// Pads the text to one column less than a card line and puts the mark in the last one: marked("4")
// is the 4, 52 blanks and "_". Since the mark ends the line, trimming on the right leaves this
// padding alone, so the mark's column is compared too.
std::string marked(const std::string& line) { return fit_width(line, card_line_size - 1) + "_"; }

// Each case runs a note through note_to_cards. In the blank-at-column-55 case, words(6, 10) has 65
// characters: five words fill columns 1 to 54, the blank at 55 vanishes in the break and the sixth
// word starts the next line. A fourth line followed by more text has 53 columns, because the mark
// needs the last. There words(5, 10) no longer fits, so four words stay and the fifth opens the
// next card.
TEST(NoteToCards, LinesAreWrappedAtFiftyFourColumnsAndChainedFourToACard) {
    const std::string long_word(60, 'x');
    const struct {
        const char* what;
        Lines note;
        // Four lines to a card, empty ones included, without their padding on the right.
        std::vector<Lines> cards;
    } cases[] = {
        {"one line", {"kurz"}, {{"kurz", "", "", ""}}},
        {"no text is one blank card", {}, {{"", "", "", ""}}},
        {"empty lines inside stay, trailing ones go", {"a", "", "b", "", ""}, {{"a", "", "b", ""}}},
        {"a blank at column 55", {words(6, 10)}, {{words(5, 10), "0123456789", "", ""}}},
        {"wrapped at the last blank", {words(6, 9)}, {{words(5, 9), "012345678", "", ""}}},
        {"a word longer than a line is cut", {long_word}, {{std::string(54, 'x'), "xxxxxx", "", ""}}},
        {"four lines fill one card", {"1", "2", "3", "4"}, {{"1", "2", "3", "4"}}},
        {"a fifth line continues on the next card",
         {"1", "2", "3", "4", "5"},
         {{"1", "2", "3", marked("4")}, {"5", "", "", ""}}},
        {"the mark takes the last column, so a full fourth line wraps",
         {"1", "2", "3", words(5, 10), "5"},
         {{"1", "2", "3", marked(words(4, 10))}, {"0123456789", "5", "", ""}}},
        {"a full fourth line that ends the note needs no mark",
         {"1", "2", "3", words(5, 10)},
         {{"1", "2", "3", words(5, 10)}}},
        {"three cards",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
         {{"1", "2", "3", marked("4")}, {"5", "6", "7", marked("8")}, {"9", "", "", ""}}},
    };
    for (const auto& c : cases) {
        std::vector<Card> cards = note_to_cards(c.note);
        EXPECT_EQ(trimmed(cards), c.cards) << c.what;
        // The comparison above looks at trimmed lines and would miss one that is too long by
        // blanks alone, so the stored length is checked by itself.
        for (const Card& card : cards)
            for (const std::string& line : card.text_lines) EXPECT_LE(line.size(), size_t(card_line_size)) << c.what;
    }
}

// Checks the chain from the reader's side: the cards are encoded as the card file holds them and
// asked for the mark the printout follows. The last card must not carry it, or the next note in
// the file would be printed as part of this one.
TEST(NoteToCards, ThePrintoutJoinsTheCardsOfOneNoteAndNoMore) {
    Lines note;
    // Lines of 2, 3, 4, 5, 6, 1, 2, 3, 4 and 5 words. At nine letters a word, the line of six has
    // 59 characters and is the one that wraps, so ten lines become eleven, which fill cards of 4,
    // 4 and 3.
    for (int i = 1; i <= 10; ++i) note.push_back(words(i % 6 + 1, 9));
    std::vector<Card> cards = note_to_cards(note);
    ASSERT_EQ(cards.size(), 3u);
    for (size_t i = 0; i < cards.size(); ++i) {
        char record[card_record_size];
        cards[i].date = "24.05.1993";
        encode_card(cards[i], record);
        EXPECT_EQ(has_continuation_mark(record), i + 1 < cards.size()) << i;
    }
}

// Tab stops stand every eight columns: after "1234567" a tab is one blank, after "12345678" it is
// eight. A line of blanks or tabs alone separates paragraphs as an empty one does, and several in
// a row make no empty paragraph. Blanks at a line's end go, those at its start stay. The text goes
// in as UTF-8 and comes out as code page 437, so ä is the byte 84 and counts as one column, with
// seven blanks up to the next stop.
TEST(TextParagraphs, BlankLinesSeparateAnyLineEndEndsALineTabsExpand) {
    const struct {
        std::string text;
        std::vector<Lines> paragraphs;
    } cases[] = {
        {"", {}},
        {"eins\r\nzwei\r\n\r\ndrei\r\n", {{"eins", "zwei"}, {"drei"}}},
        {"\n\n  \n eins  \n\t\n\n\nzwei", {{" eins"}, {"zwei"}}},
        {"a\rb\r\rc", {{"a", "b"}, {"c"}}},
        {"a\tb\n1234567\tc\n12345678\td", {{"a       b", "1234567 c", "12345678        d"}}},
        {"ä\tb", {{"\x84       b"}}},     // columns count characters, not bytes
        {"○ ◙ ♪", {{"\x09 \x0A \x0D"}}},  // glyphs of the control bytes are no tabs or line ends
    };
    for (const auto& c : cases) {
        size_t replaced = 0;
        EXPECT_EQ(text_paragraphs(c.text, replaced), c.paragraphs) << c.text;
        // Every character in the table has a byte in code page 437, the circle, the inverse circle
        // and the note among them, so none may be counted as replaced.
        EXPECT_EQ(replaced, 0u) << c.text;
    }
}

// Steps through the records by their fixed size. The loop's condition keeps decode_card from
// reading past the end, and a remainder shorter than a record is left out.
std::vector<Card> decoded(const std::string& records) {
    std::vector<Card> cards;
    for (size_t at = 0; at + card_record_size <= records.size(); at += card_record_size)
        cards.push_back(decode_card(records.data() + at));
    return cards;
}

std::string csv(const std::string& rows) { return std::string(card_csv_header) + "\r\n" + rows; }

// Rows of the export keep their own dates, and an empty one stays blank instead of taking the date
// handed in; 31.12.1999 appears where the file turns out to be plain text. In the row too long for
// one card, the last column has six words of ten letters. As the fourth line it has 53 columns
// before the mark, so four words (43 characters) stay, and the other two go to a second card that
// repeats the row's date.
TEST(CardsFromImportFile, CsvRowsKeepTheirDatesAndTheirLines) {
    const std::string long_line = words(6, 10);
    const struct {
        const char* what;
        std::string file;
        std::vector<std::pair<std::string, Lines>> cards;  // date, lines
        // Counts characters of the source, not bytes: both quotation marks and the ő of the
        // replacement case have no place in code page 437, which makes 3.
        size_t replaced;
    } cases[] = {
        {"a row",
         csv("1,24.05.1993,Mo,eins,zwei,drei,vier\r\n"),
         {{"24.05.1993", {"eins", "zwei", "drei", "vier"}}},
         0},
        {"empty date stays blank, fewer columns are empty lines",
         csv("7,,,\"Äpfel, Birnen\"\r\n8,01.01.1990\r\n"),
         {{"          ",
           {"\x8E"
            "pfel, Birnen",
            "", "", ""}},
          {"01.01.1990", {"", "", "", ""}}},
         0},
        {"number and weekday are not read", csv("99,24.05.1993,Fr,x\r\n"), {{"24.05.1993", {"x", "", "", ""}}}, 0},
        {"a line end in a field starts a new line",
         csv("1,24.05.1993,Mo,\"eins\r\nzwei\",drei\n"),
         {{"24.05.1993", {"eins", "zwei", "drei", ""}}},
         0},
        {"a row too long for one card goes on with its date",
         csv("1,24.05.1993,Mo,eins,zwei,drei," + long_line + "\r\n"),
         {{"24.05.1993", {"eins", "zwei", "drei", marked(words(4, 10))}},
          {"24.05.1993", {"0123456789 0123456789", "", "", ""}}},
         0},
        {"empty lines between rows and a byte order mark",
         "\xEF\xBB\xBF" + csv("\r\n1,24.05.1993,Mo,x\r\n\r\n"),
         {{"24.05.1993", {"x", "", "", ""}}},
         0},
        {"replaced characters are counted",
         csv("1,24.05.1993,Mo,„ő“\r\n"),
         {{"24.05.1993", {"\"\x94\"", "", "", ""}}},
         3},
        {"another first line is plain text",
         "Nummer,Datum\nnoch eine Zeile\n\nzweiter Absatz\n",
         {{"31.12.1999", {"Nummer,Datum", "noch eine Zeile", "", ""}}, {"31.12.1999", {"zweiter Absatz", "", "", ""}}},
         0},
    };
    for (const auto& c : cases) {
        CardImport result = cards_from_import_file(c.file, "31.12.1999");
        EXPECT_EQ(result.error, "") << c.what;
        EXPECT_EQ(result.replaced, c.replaced) << c.what;
        std::vector<Card> cards = decoded(result.records);
        // An assertion, because the loop below uses the same index for the table's cards and would
        // run past their end if the import gave more.
        ASSERT_EQ(cards.size(), c.cards.size()) << c.what;
        for (size_t i = 0; i < cards.size(); ++i) {
            // The date is compared at its full width, so a blank date must be stored as ten blanks
            // and not as an empty string.
            EXPECT_EQ(cards[i].date, fit_width(c.cards[i].first, card_date_size)) << c.what << " card " << i;
            Lines lines;
            for (const std::string& l : cards[i].text_lines) lines.push_back(rtrim(l));
            Lines expected;
            for (const std::string& l : c.cards[i].second) expected.push_back(rtrim(l));
            EXPECT_EQ(lines, expected) << c.what << " card " << i;
        }
    }
}

// A CSV file is taken whole or not at all: in the first and third case the row before the broken
// one is fine, yet no records come back. The second case has eight fields where the header names
// seven. 2026-02-30 has a valid form but is no day of the calendar, and is refused like a text
// that is no date.
TEST(CardsFromImportFile, ABrokenCsvFileImportsNothing) {
    const struct {
        std::string file, error;
    } cases[] = {
        {csv("1,24.05.1993,Mo,a\r\n2,,,\"offen\r\n"), "Zeile 3: das Anführungszeichen wird nicht geschlossen."},
        {csv("1,24.05.1993,Mo,a,b,c,d,e\r\n"), "Zeile 2: mehr als 7 Spalten."},
        {csv("1,24.05.1993,Mo,a\r\n2,Heiligabend 1993,,b\r\n"),
         "Zeile 3: das Datum \"Heiligabend 1993\" ist keins (TT.MM.JJJJ, JJJJ-MM-TT, T.M.JJJJ oder TT.MM.JJ)."},
        {csv("1,2026-02-30,Mo,a\r\n"),
         "Zeile 2: das Datum \"2026-02-30\" ist keins (TT.MM.JJJJ, JJJJ-MM-TT, T.M.JJJJ oder TT.MM.JJ)."},
    };
    for (const auto& c : cases) {
        CardImport result = cards_from_import_file(c.file, "31.12.1999");
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.records, "");
    }
}

TEST(NoteToCards, AChainHoldsAtMostTenCardsAsOnePrintoutDoes) {
    Lines note;
    // Each of these lines is far shorter than a card line, so none wraps and 50 lines of the note
    // are 50 lines on the cards.
    for (int i = 1; i <= 50; ++i) note.push_back("Zeile " + std::to_string(i));
    std::vector<Card> cards = note_to_cards(note);
    ASSERT_EQ(cards.size(), 13u);  // 10 cards of 4 lines (the tenth unmarked), then 3 more
    for (size_t i = 0; i < cards.size(); ++i) {
        char record[card_record_size];
        encode_card(cards[i], record);
        // Card 10, at index 9, ends its chain without a mark although the note goes on. Cards 11
        // to 13 form a chain of their own, whose last card is unmarked as usual.
        const bool continued = i != 9 && i + 1 < cards.size();
        EXPECT_EQ(has_continuation_mark(record), continued) << i;
    }
    // The fourth line of card 10 and the first of card 11 are neighbours in the note, so nothing
    // is lost or doubled where the chain breaks.
    EXPECT_EQ(rtrim(cards[9].text_lines[3]), "Zeile 40");
    EXPECT_EQ(rtrim(cards[10].text_lines[0]), "Zeile 41");
}

TEST(NoteToCards, AnEightMegabyteLineIsCutIntoCardsInOnePass) {
    // Cut from the front of a copy at every card line, this took minutes.
    std::string line;
    while (line.size() < (size_t(8) << 20)) line += "Wort" + std::to_string(line.size() % 97) + " ";
    // The whole text is a single line of the note, so every break on the cards comes from the
    // wrapping.
    std::vector<Card> cards = note_to_cards({line});
    // Letters are counted without blanks, because a blank where a line breaks disappears and the
    // padding adds others. What remains must be equal on both sides, whichever way the words fall.
    size_t letters = 0, line_count = 0;
    for (const Card& c : cards)
        for (const std::string& l : c.text_lines) {
            std::string t = rtrim(l);
            // The text itself has no underscore, so one at the end of a line is the continuation
            // mark and must not count as a letter.
            if (!t.empty() && t.back() == '_') t.pop_back();
            for (char ch : t) letters += ch != ' ';
            line_count += !t.empty();
        }
    size_t expected = 0;
    for (char ch : line) expected += ch != ' ';
    EXPECT_EQ(letters, expected);
    // Lines filled to the last column would number about 155,000 for 8 MB. Breaking at blanks
    // leaves lines short of that width, so the cards must have more of them.
    EXPECT_GT(line_count, line.size() / card_line_size);
}

// Whatever the source, the text comes back as UTF-8, without a byte order mark, next to the name
// of the encoding it was read in. The same byte means different things: 84 is ä in code page 437
// and a low quotation mark in Windows-1252, so the other high bytes around it settle the choice.
// Control characters that text files do contain, such as tab, form feed and ^Z, pass through
// unchanged.
TEST(ImportText, EncodingsAreRecognisedAndBinaryFilesRefused) {
    const struct {
        const char* what;
        // The UTF-16 samples contain zero bytes and are built with an explicit length, since a
        // string made from a plain literal would stop at the first one. The pair D83D DE00 is one
        // character: 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal.
        std::string bytes, utf8, encoding;
    } cases[] = {
        {"UTF-8", "Käthe", "Käthe", "UTF-8"},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBF"
         "Öl",
         "Öl", "UTF-8"},
        {"UTF-16 little endian",
         std::string("\xFF\xFE"
                     "K\0\xE4\0t\0h\0e\0\xAC\x20",
                     14),
         "Käthe€", "UTF-16"},
        {"UTF-16 big endian with a pair", std::string("\xFE\xFF\0\xD6\0l\xD8\x3D\xDE\x00", 10), "Öl😀", "UTF-16"},
        {"Windows-1252", "K\xE4the, \xD6l, M\xFCller \x84zitiert\x93 \x80", "Käthe, Öl, Müller „zitiert“ €",
         "Windows-1252"},
        {"Latin-1 is Windows-1252",
         "Stra\xDF"
         "e",
         "Straße", "Windows-1252"},
        {"code page 437",
         "K\x84the, \x99l, M\x81ller, Stra\xE1"
         "e \xCD",
         "Käthe, Öl, Müller, Straße ═", "Codepage 437"},
        {"a few box characters among many umlauts", "\x84\x94\x81\x8E\x99\x9A\xE1\xC4\xC4", "äöüÄÖÜß──",
         "Codepage 437"},
        {"mostly other high bytes", "\x84\xE4\xF6\xFC", "„äöü", "Windows-1252"},
        {"tabs, form feeds and ^Z are text", "a\tb\fc\x1A\r\n", "a\tb\fc\x1A\r\n", "UTF-8"},
    };
    for (const auto& c : cases) {
        std::string utf8, encoding, error;
        EXPECT_TRUE(import_text(c.bytes, utf8, encoding, error)) << c.what;
        EXPECT_EQ(utf8, c.utf8) << c.what;
        EXPECT_EQ(encoding, c.encoding) << c.what;
        EXPECT_EQ(error, "") << c.what;
    }
    // Both strings are 100 bytes long, one with a single control byte and one with two. The first
    // still passes as text and the second does not, which fixes the limit between 1 and 2 per
    // cent.
    std::string one_in_a_hundred(99, 'x'), two_in_a_hundred(98, 'x');
    one_in_a_hundred += '\x01';
    two_in_a_hundred += "\x01\x02";
    const struct {
        const char* what;
        std::string bytes;
        // What import_text must return. A zero byte is enough to refuse a file in an 8-bit
        // encoding. In UTF-16 every ASCII letter brings a zero byte, so there it takes a whole
        // character of zero.
        bool text;
    } binary[] = {
        {"a zero byte", std::string("Text\0mehr", 9), false},
        {"a zip archive (.xlsx)", std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml", false},
        {"one control byte in a hundred", one_in_a_hundred, true},
        {"two in a hundred", two_in_a_hundred, false},
        {"UTF-16 with a zero character",
         std::string("\xFF\xFE"
                     "a\0\0\0",
                     6),
         false},
    };
    for (const auto& c : binary) {
        std::string utf8, encoding, error;
        EXPECT_EQ(import_text(c.bytes, utf8, encoding, error), c.text) << c.what;
        // The message is set exactly when the file is refused; accepted text leaves it empty.
        EXPECT_EQ(error, c.text ? "" : "Die Datei ist keine Textdatei (Nullbytes oder Steuerzeichen).") << c.what;
    }
}

// Files as DOS and Windows programs wrote them, each read in its encoding:
// frames and table rules are box drawing in code page 437, never capitals
// of Windows-1252, and a byte Windows-1252 lacks or a DOS end decides.
TEST(ImportText, DosTextsWithFramesAndWindowsTextsAreEachReadInTheirEncoding) {
    // Written here in UTF-8 and turned into code page 437 bytes for the cases, so the same string
    // serves as the expected result. The bytes of such a frame are letters in Windows-1252 as
    // well: ═ is CD, which there is Í, and ╔ is C9, there É.
    const std::string frame =
        "╔══════════════════╗\n║ Größe: 42        ║\n║ Maße beachten    ║\n╚══════════════════╝\n";
    // This one has no umlaut to help the decision. Its only high bytes are those of the rules, and
    // ─ is C4, the Ä of Windows-1252.
    const std::string table =
        "Name      │ Telefon\n──────────┼────────\nMaier     │ 12 34\nHuber     │ 56 78\n"
        "Schmidt   │ 90 12\nLehmann   │ 34 56\nKrause    │ 78 90\n";
    const std::string greeting = "╔══╗\r\n║ Grüße aus München ║\r\n╚══╝\r\n";
    // The two Café cases share the byte 82, é in code page 437 and a low comma-like quotation mark
    // in Windows-1252. Alone it is read as Windows-1252, and the ^Z at the end of the other file
    // tips it to code page 437. The ^Z stays in the converted text.
    const struct {
        const char* what;
        std::string bytes, utf8, encoding;
    } cases[] = {
        {"code page 437 with a frame", cp437::from_utf8(frame), frame, "Codepage 437"},
        {"code page 437 with a frame and ü", cp437::from_utf8(greeting), greeting, "Codepage 437"},
        {"code page 437 with umlauts only", cp437::from_utf8("Käthe, Öl und Äpfel\n"), "Käthe, Öl und Äpfel\n",
         "Codepage 437"},
        {"code page 437 with a table of ─ and │", cp437::from_utf8(table), table, "Codepage 437"},
        {"a DOS end decides", "Caf\x82 au lait\r\n\x1A", "Café au lait\r\n\x1A", "Codepage 437"},
        {"Windows-1252 with € „ “",
         "Preis: \x80 5, \x84"
         "billig\x93 sagt K\xE4the\n",
         "Preis: € 5, „billig“ sagt Käthe\n", "Windows-1252"},
        {"Windows-1252 capitals are no frame",
         "\xC4rger mit \xD6l, \xDC"
         "bel \xC4hnliches\n",
         "Ärger mit Öl, Übel Ähnliches\n", "Windows-1252"},
        {"Latin-1 without either",
         "Stra\xDF"
         "e, Gr\xF6\xDF"
         "e, \xFC"
         "ber\n",
         "Straße, Größe, über\n", "Windows-1252"},
        {"a single é is Windows-1252's ‚ without a DOS end", "Caf\x82\n", "Caf‚\n", "Windows-1252"},
    };
    for (const auto& c : cases) {
        std::string utf8, encoding, error;
        EXPECT_TRUE(import_text(c.bytes, utf8, encoding, error)) << c.what;
        EXPECT_EQ(encoding, c.encoding) << c.what;
        EXPECT_EQ(utf8, c.utf8) << c.what;
    }
}

// A date already in the stored form DD.MM.YYYY passes unchecked, so 31.02.1994 is accepted, while
// the other forms must name a real day: 31.4.2026 and 2023-02-29 are refused. Two-digit years from
// 70 on belong to the 1900s and those up to 69 to the 2000s, so 1.1.70 is 1970 and 31.12.69 is
// 2069. Blanks around a date are ignored, and text that is empty or all blanks is a valid, empty
// date.
TEST(ImportDate, TheStoredFormStandsOtherFormsAreConverted) {
    const struct {
        const char* text;
        bool ok;
        const char* date;
    } cases[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"24.12.1994", true, "24.12.1994"},
        {"31.02.1994", true, "31.02.1994"},  // as the card file may hold it
        {"00.00.0000", true, "00.00.0000"},
        {"2026-12-25", true, "25.12.2026"},
        {"2024-02-29", true, "29.02.2024"},
        {"2023-02-29", false, ""},
        {"2026-13-01", false, ""},
        {"1.2.2026", true, "01.02.2026"},
        {"1.12.1994", true, "01.12.1994"},
        {"31.4.2026", false, ""},
        {"24.12.94", true, "24.12.1994"},
        {"1.1.70", true, "01.01.1970"},
        {"31.12.69", true, "31.12.2069"},
        {"05.06.00", true, "05.06.2000"},
        {" 24.12.1994 ", true, "24.12.1994"},
        {"24.12.199", false, ""},
        {"24/12/1994", false, ""},
        {"12-25-2026", false, ""},
        {"heute", false, ""},
        {"1.2.3", false, ""},
        {"24..1994", false, ""},
    };
    for (const auto& c : cases) {
        // Starts with a value that no case expects, so a call that returns true without writing
        // the date is noticed, also where the result should be empty.
        std::string date = "unverändert";
        EXPECT_EQ(import_date(c.text, date), c.ok) << c.text;
        // After a refusal the content of date is not checked, so callers should not rely on it.
        if (c.ok) {
            EXPECT_EQ(date, c.date) << c.text;
        }
    }
}

// One table written three ways must give identical records. The semicolon inside a value needs
// quotes where it is the separator and none in the file with tabs, and the second date appears as
// 2026-12-25 and as 25.12.26.
TEST(CardsFromImportFile, SemicolonAndTabHeadersAreCsvAsTheCommaIs) {
    const std::string comma = csv("1,24.05.1993,Mo,\"eins; zwei\",zwei\r\n2,2026-12-25,,drei\r\n");
    std::string semicolon =
        "Nummer;Datum;Wochentag;Zeile 1;Zeile 2;Zeile 3;Zeile 4\r\n"
        "1;24.05.1993;Mo;\"eins; zwei\";zwei\r\n2;2026-12-25;;drei\r\n";
    std::string tab =
        "Nummer\tDatum\tWochentag\tZeile 1\tZeile 2\tZeile 3\tZeile 4\n"
        "1\t24.05.1993\tMo\teins; zwei\tzwei\n2\t25.12.26\t\tdrei\n";
    const std::string expected =
        card_record("24.05.1993", {"eins; zwei", "zwei"}) + card_record("25.12.2026", {"drei"});
    for (const std::string& file : {comma, semicolon, tab}) {
        CardImport r = cards_from_import_file(file, "31.12.1999");
        EXPECT_EQ(r.error, "") << file;
        EXPECT_EQ(r.records, expected) << file;
    }
    // Windows-1252 from a German spreadsheet keeps its umlauts.
    CardImport r = cards_from_import_file(
        "Nummer;Datum;Wochentag;Zeile 1;Zeile 2;Zeile 3;Zeile 4\r\n1;;;K\xE4the \xD6l\r\n", "31.12.1999");
    EXPECT_EQ(r.encoding, "Windows-1252");
    // The umlauts change bytes twice on the way: ä is E4 in the file and 84 on the card. The row
    // has no date, so the card's stays blank.
    EXPECT_EQ(r.records, card_record("", {"K\x84the \x99l"}));
    EXPECT_EQ(r.replaced, 0u);
    // A header with another separator than its rows is not the export's.
    r = cards_from_import_file("Nummer;Datum,Wochentag\n", "31.12.1999");
    // The line becomes a card as it stands, dated with the day handed in, as any paragraph is.
    EXPECT_EQ(r.records, card_record("31.12.1999", {"Nummer;Datum,Wochentag"}));
}

// A table of the user's own: each row a card, dated from its column of
// dates, its other columns a line each; anything else stays text.
TEST(CardsFromImportFile, ATableOfOnesOwnGivesACardARow) {
    // The sample has quoted and plain fields, a separator inside quotes, umlauts in Windows-1252,
    // a different date form in each row and an empty last column.
    const std::string sheet =
        "\"Datum\";\"Notiz\";\"Ort\"\r\n24.12.26;\"Geschenke; einpacken\";\"Wohnzimmer\"\r\n"
        "1.1.2027;\"Neujahrsgr\xFC\xDF"
        "e\";\"K\xFC"
        "che\"\r\n2027-01-06;Baum;\r\n";
    const std::string reading = "als Tabelle mit Semikolon: Datum aus »Datum«, Text aus »Notiz«, »Ort«";
    const std::string long_value(100, 'w');
    const struct {
        const char* what;
        // The field columns is the value given to --spalten: names or numbers, separated by
        // commas, in the order the lines shall take. Empty means all columns except the one with
        // the dates. Numbers start at 1 and include the date column, so 3 is »Ort« here. The field
        // reading is the sentence telling how the table was understood; it is empty where the file
        // was read as text.
        std::string file, columns, reading, records;
    } cases[] = {
        {"a header, dates in three forms, Windows-1252", sheet, "", reading,
         card_record("24.12.2026", {"Geschenke; einpacken", "Wohnzimmer"}) +
             card_record("01.01.2027", {"Neujahrsgr\x81\xE1"
                                        "e",
                                        "K\x81"
                                        "che"}) +
             card_record("06.01.2027", {"Baum"})},
        {"--spalten swaps the columns", sheet, "Ort,Notiz",
         "als Tabelle mit Semikolon: Datum aus »Datum«, Text aus »Ort«, »Notiz«",
         card_record("24.12.2026", {"Wohnzimmer", "Geschenke; einpacken"}) +
             card_record("01.01.2027", {"K\x81"
                                        "che",
                                        "Neujahrsgr\x81\xE1"
                                        "e"}) +
             card_record("06.01.2027", {"Baum"})},
        {"--spalten by numbers", sheet, "3", "als Tabelle mit Semikolon: Datum aus »Datum«, Text aus »Ort«",
         card_record("24.12.2026", {"Wohnzimmer"}) +
             card_record("01.01.2027", {"K\x81"
                                        "che"}) +
             card_record("06.01.2027", {})},
        {"no header, a column of dates", "Geschenke,24.12.2026\nSilvester,31.12.2026\n", "",
         "als Tabelle mit Komma: Datum aus Spalte 2, Text aus Spalte 1",
         card_record("24.12.2026", {"Geschenke"}) + card_record("31.12.2026", {"Silvester"})},
        {"a header of names without dates: today", "Name\tTelefon\nMaier\t12 34\nHuber\t\"56\n78\"\n", "",
         "als Tabelle mit Tabulator: Datum von heute, Text aus »Name«, »Telefon«",
         card_record("31.12.1999", {"Maier", "12 34"}) + card_record("31.12.1999", {"Huber", "56", "78"})},
        {"a Tag column of weekdays is text", "Tag,Termin am\nMontag,Arzt\nFreitag,Friseur\n", "",
         "als Tabelle mit Komma: Datum von heute, Text aus »Tag«, »Termin am«",
         card_record("31.12.1999", {"Montag", "Arzt"}) + card_record("31.12.1999", {"Freitag", "Friseur"})},
        {"long values wrap and continue", "Datum,Notiz\n1.2.2026," + long_value + "\n2.2.2026,a\n", "",
         "als Tabelle mit Komma: Datum aus »Datum«, Text aus »Notiz«",
         card_record("01.02.2026", {std::string(54, 'w'), std::string(46, 'w')}) + card_record("02.02.2026", {"a"})},
        {"one column is text", "Milch\nBrot\nEier\n", "", "", card_record("31.12.1999", {"Milch", "Brot", "Eier"})},
        {"prose with a comma a line is text", "Dies ist ein Satz, der geht\nweiter und weiter, bis hier\n", "", "",
         card_record("31.12.1999", {"Dies ist ein Satz, der geht", "weiter und weiter, bis hier"})},
        {"paragraphs of such prose are text", "Erstens, zweitens\n\nDrittens, viertens\n", "", "",
         card_record("31.12.1999", {"Erstens, zweitens"}) + card_record("31.12.1999", {"Drittens, viertens"})},
        {"a blank line among the rows: text", "Datum,Notiz\n1.2.2026,a\n\n2.2.2026,b\n", "", "",
         card_record("31.12.1999", {"Datum,Notiz", "1.2.2026,a"}) + card_record("31.12.1999", {"2.2.2026,b"})},
    };
    // With column 3 alone, the last row of the sheet has nothing to show but still gives a card,
    // with its date and no text, so cards and rows stay one to one.
    for (const auto& c : cases) {
        CardImport r = cards_from_import_file(c.file, "31.12.1999", false, c.columns);
        EXPECT_EQ(r.error, "") << c.what;
        EXPECT_EQ(r.reading, c.reading) << c.what;
        EXPECT_EQ(r.records, c.records) << c.what;
    }
    const struct {
        // Each request names a column that is not there or a file whose columns cannot be chosen.
        // The sheet has three columns, so number 4 is answered like an unknown name, with the list
        // of those that exist. Nothing is imported in these cases, instead of the selection being
        // ignored.
        std::string file, columns, error;
    } refused[] = {
        {sheet, "Ort,Preis", "--spalten: eine Spalte »Preis« gibt es nicht (die Spalten: »Datum«, »Notiz«, »Ort«)."},
        {sheet, "4", "--spalten: eine Spalte »4« gibt es nicht (die Spalten: »Datum«, »Notiz«, »Ort«)."},
        {"Milch\nBrot\n", "1",
         "--spalten gilt nur für eine Tabelle; die Datei ist keine und würde Absatz für Absatz gelesen."},
        {csv("1,24.05.1993,Mo,x\r\n"), "Zeile 1",
         "--spalten gilt nicht für die CSV-Datei des Exports, deren Spalten feststehen."},
    };
    for (const auto& c : refused) {
        CardImport r = cards_from_import_file(c.file, "31.12.1999", false, c.columns);
        EXPECT_EQ(r.error, c.error) << c.columns;
        EXPECT_EQ(r.records, "") << c.columns;
    }
}

TEST(CardsFromImportFile, ParagraphsEndingInTheMarkAreNamedAndProseIsJoined) {
    const std::string text = "Erster Absatz\nmit zwei Zeilen_\n\nZweiter\n\n\nDritter_\n";
    CardImport r = cards_from_import_file(text, "31.12.1999");
    EXPECT_EQ(r.underscored, (std::vector<std::pair<long, long>>{{1, 2}, {7, 7}}));
    EXPECT_EQ(r.records, card_record("31.12.1999", {"Erster Absatz", "mit zwei Zeilen_"}) +
                             card_record("31.12.1999", {"Zweiter"}) + card_record("31.12.1999", {"Dritter_"}));

    const std::string prose =
        "Dies ist ein Satz, der über mehrere\n  kurze Zeilen geht und als Fließtext\n"
        "auf die Karte kommt.\n\nNeu.\n";
    // Joined as prose, the lines are put together with one blank and the indentation of the second
    // is dropped before wrapping. The first card line then ends after "geht" at 53 characters,
    // where "und" would no longer fit into 54.
    r = cards_from_import_file(prose, "31.12.1999", true);
    EXPECT_EQ(r.records, card_record("31.12.1999", {"Dies ist ein Satz, der \x81"
                                                    "ber mehrere kurze Zeilen geht",
                                                    "und als Flie\xE1"
                                                    "text auf die Karte kommt."}) +
                             card_record("31.12.1999", {"Neu."}));
    // The same text with its lines kept: each starts a card line of its own and the indentation
    // remains. The comparison covers the first record, the paragraph in question.
    r = cards_from_import_file(prose, "31.12.1999", false);
    EXPECT_EQ(r.records.substr(0, card_record_size), card_record("31.12.1999", {"Dies ist ein Satz, der \x81"
                                                                                "ber mehrere",
                                                                                "  kurze Zeilen geht und als Flie\xE1"
                                                                                "text",
                                                                                "auf die Karte kommt."}));
}

// Runs the import command against a temporary data directory with the clock held at 31.12.1999,
// which is therefore the date of each card made from plain text. The tests look at the command's
// status and output and at the bytes it leaves in the directory.
class CardImportCommand : public TempHome {
protected:
    std::string import_file;

    void SetUp() override {
        // Comes first, because root, used below for the path of the import file, is set up by the
        // base class.
        TempHome::SetUp();
        setenv("GEDAN_NOW", "1999-12-31T12:00:00", 1);
        // The clock has to be told to read GEDAN_NOW again after the variable is set; without this
        // the cards could carry the date of the real day.
        clock_reload();
        import_file = root + "/notizen.txt";
    }
    CommandRun import(const std::string& path) {
        return run_captured(
            [&](std::FILE* out, std::FILE* err) { return run_card_import_command(path, false, out, err); });
    }
    std::string cards() { return get(home + "/GEDANKEN.TEL"); }
    // The last line of a successful import's message. It names the backup in the current home, so
    // tests that switch to another directory write the sentence out themselves.
    std::string backup_line() {
        return "Die Kartei von vorher steht in " + home +
               "/GEDANKEN.BAK (zurück mit gedan --import-karten --rueckgaengig).\n";
    }
};

TEST_F(CardImportCommand, AppendsAfterTheCardsThereAndSaysHowMany) {
    // Two cards and a fragment of more than half a record, which counts as a third.
    const std::string old = card_record("01.01.1990", {"alt"}) + card_record("02.01.1990", {"auch alt"}) +
                            card_record("03.01.1990", {"Rest"}).substr(0, 150);
    put(home + "/gedanken.tel", old);
    // Three characters here are replaced: the dash by a hyphen, € by the three letters EUR and ő
    // by ö. The count in the message is of characters replaced, not of those put in.
    put(import_file, "Erster Absatz\n\nZweiter – mit € ő\n");
    CommandRun r = import(import_file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2 Karten hinzugefügt (gelesen als UTF-8).\n3 Zeichen ohne Entsprechung in Codepage 437 ersetzt.\n" +
                  backup_line());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listing(home), (std::vector<std::string>{".gedan.lock", "GEDANKEN.BAK", "GEDANKEN.IMP",
                                                       "gedanken.tel"}));  // the name as it was
    // The backup holds the old bytes as they were, with the fragment still unpadded.
    EXPECT_EQ(get(home + "/GEDANKEN.BAK"), old);
    std::string now = get(home + "/gedanken.tel");
    // Three old records, counting the fragment, and two new ones. The fragment is filled up with
    // zero bytes to a whole record, as the next checks show, because new cards appended right
    // behind it would not start at a record's boundary.
    ASSERT_EQ(now.size(), size_t(5 * card_record_size));
    EXPECT_EQ(now.substr(0, old.size()), old);
    EXPECT_EQ(now.substr(old.size(), 3 * card_record_size - old.size()),
              std::string(3 * card_record_size - old.size(), '\0'));
    EXPECT_EQ(now.substr(3 * card_record_size),
              card_record("31.12.1999", {"Erster Absatz"}) + card_record("31.12.1999", {"Zweiter - mit EUR \x94"}));

    put(import_file, "eins\n");
    r = import(import_file);
    EXPECT_EQ(r.out, "1 Karte hinzugefügt (gelesen als UTF-8).\n" + backup_line());
    // The second import adds to the result of the first: five records and one more.
    EXPECT_EQ(get(home + "/gedanken.tel").size(), size_t(6 * card_record_size));
}

// A data directory that does not exist, named or default, is made private
// and the message says so; a file that cannot be read makes none.
TEST_F(CardImportCommand, AMissingDataDirectoryIsMadePrivateAndNamed) {
    for (bool named : {true, false}) {
        // With GEDAN_HOME the parent directory /neu is missing as well, so more than one level has
        // to be made. Without it the path is gedan below XDG_DATA_HOME.
        const std::string fresh = root + (named ? "/neu/gedan" : "/xdg/gedan");
        if (named) {
            setenv("GEDAN_HOME", fresh.c_str(), 1);
        } else {
            unsetenv("GEDAN_HOME");
            setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
        }
        // The file to import is missing, and the directory must not appear: the command has to
        // find the source readable before it makes anything.
        CommandRun r = import(root + "/fehlt.txt");
        EXPECT_EQ(r.status, 1) << fresh;
        EXPECT_FALSE(exists(fresh)) << fresh;
        put(import_file, "Karte\n");
        r = import(import_file);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Das Datenverzeichnis " + fresh +
                             " wurde angelegt.\n1 Karte hinzugefügt (gelesen als UTF-8).\n" +
                             "Die Kartei von vorher steht in " + fresh +
                             "/GEDANKEN.BAK (zurück mit gedan --import-karten --rueckgaengig).\n");
        struct stat st {};
        ASSERT_EQ(stat(fresh.c_str(), &st), 0) << fresh;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << fresh;
        EXPECT_EQ(get(fresh + "/GEDANKEN.TEL"), card_record("31.12.1999", {"Karte"}));
        // The directory exists by now, so the message must not announce it a second time.
        r = import(import_file);
        EXPECT_EQ(r.out.find("angelegt"), std::string::npos) << r.out;
    }
}

TEST_F(CardImportCommand, FailuresLeaveTheCardFileAsItWasAndSayWhy) {
    const std::string old = card_record("01.01.1990", {"alt"});
    put(home + "/GEDANKEN.TEL", old);
    put(import_file, csv("1,24.05.1993,Mo,a\r\n2,,,\"offen\r\n"));
    // A directory can be opened by its path but is no file to read; it gets a message of its own.
    mkdir((root + "/ordner").c_str(), 0700);
    const struct {
        std::string path, err;
    } cases[] = {
        {root + "/fehlt.txt", "gedan: " + root + "/fehlt.txt: Die Datei gibt es nicht.\n"},
        {root + "/ordner", "gedan: " + root + "/ordner ist ein Verzeichnis.\n"},
        {import_file, "gedan: " + import_file +
                          ": Zeile 3: das Anführungszeichen wird nicht geschlossen. Es wurde nichts importiert.\n"},
    };
    for (const auto& c : cases) {
        CommandRun r = import(c.path);
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_EQ(r.out, "") << c.path;
        EXPECT_EQ(r.err, c.err) << c.path;
        EXPECT_EQ(cards(), old) << c.path;
    }
    // A file the user may not read is locked, not on a write-protected disk.
    const std::string secret = root + "/geheim.txt";
    put(secret, "geheim\n");
    chmod(secret.c_str(), 0);
    // Run as an ordinary user because root may read a file whatever its mode. The value 100 stands
    // for a wrong message, so the check for status 1 below covers the message and the status
    // together.
    int status = as_ordinary_user([&] {
        CommandRun denied = import(secret);
        return denied.err == "gedan: " + secret + ": Der Zugriff ist nicht erlaubt.\n" ? denied.status : 100;
    });
    EXPECT_EQ(status, 1);
}

TEST_F(CardImportCommand, APipeIsReadToItsEnd) {
    // Text in a pipe whose writing end is closed: named by its /dev/fd path
    // (as a process substitution gives it), or as "-" on standard input.
    const struct {
        bool as_stdin;
        std::string text;
    } cases[] = {
        {false, "aus der Pipe\n"},
        {true, "von der Standardeingabe\n"},
    };
    // Grows with each round, since both imports append to the same card file.
    std::string expected;
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], c.text.data(), c.text.size()), ssize_t(c.text.size()));
        // The import reads until the end of the pipe. With this end still open it would wait for
        // more text and the test would hang. The write before it needs no reader, as the few bytes
        // fit into the pipe's buffer.
        close(fds[1]);
        // Standard input is shared by the whole test program, so it is saved here and put back
        // right after the command, before any check.
        const int saved_stdin = dup(0);
        if (c.as_stdin) dup2(fds[0], 0);
        CommandRun r = import(c.as_stdin ? "-" : "/dev/fd/" + std::to_string(fds[0]));
        dup2(saved_stdin, 0);
        close(saved_stdin);
        close(fds[0]);
        EXPECT_EQ(r.status, 0) << c.text << r.err;
        EXPECT_EQ(r.out, "1 Karte hinzugefügt (gelesen als UTF-8).\n" + backup_line()) << c.text;
        // The line end of the text is not part of the card and is cut off for the comparison.
        expected += card_record("31.12.1999", {c.text.substr(0, c.text.size() - 1)});
        EXPECT_EQ(cards(), expected) << c.text;
    }
}

TEST_F(CardImportCommand, AFailedWriteAtAnyStepKeepsTheOldCardFile) {
    const std::string old = card_record("01.01.1990", {"alt"}) + card_record("02.01.1990", {"alt"});
    // One card, and enough paragraphs that the new cards go out in several writes.
    std::string many;
    // Each paragraph is one short line, so 9000 paragraphs give 9000 cards.
    for (int i = 0; i < 9000; ++i) many += "Absatz " + std::to_string(i) + "\n\n";
    for (const auto& [text, count] : {std::pair<std::string, size_t>{"neu\n", 1}, {many, 9000}}) {
        put(home + "/GEDANKEN.TEL", old);
        put(import_file, text);
        // Each step of the three replacements: the card file's, GEDANKEN.BAK's
        // and its stamp's (creation, reservation, writes, sync, rename).
        for (ReplaceStep kind :
             {ReplaceStep::create, ReplaceStep::reserve, ReplaceStep::write, ReplaceStep::sync, ReplaceStep::rename}) {
            for (int nth = 1; nth <= 5; ++nth) {
                // Lets the nth operation of this kind fail with a full disk. Counting up to 5
                // moves the failure through the three files in turn, and the call with zeros after
                // the import switches it off, so that the undo and the next import run
                // undisturbed.
                replace_inject_fault_at(kind, nth, ENOSPC);
                CommandRun r = import(import_file);
                replace_inject_fault_at(kind, 0, 0);
                const std::string what =
                    std::to_string(count) + " " + std::to_string(int(kind)) + "/" + std::to_string(nth);
                if (r.status == 0) {  // fewer operations of this kind than nth
                    // The import went through and appended its cards, so the old card file is put
                    // back for the next round.
                    put(home + "/GEDANKEN.TEL", old);
                    continue;
                }
                EXPECT_EQ(r.status, 1) << what;
                // The message names the card file even when the step that failed belonged to the
                // backup or the stamp; to the user it is one operation.
                EXPECT_EQ(r.err,
                          "gedan: " + home + "/GEDANKEN.TEL: Der Datenträger ist voll. Es wurde nichts importiert.\n")
                    << what;
                EXPECT_EQ(cards(), old) << what;
                // The replacements write to temporary files first, and a failed one must not leave
                // its file behind in the data directory.
                for (const std::string& name : listing(home))
                    EXPECT_EQ(name.find(".gedan-"), std::string::npos) << what;
                // What an undo now finds is never the card file it would drop.
                CommandRun undo =
                    run_captured([](std::FILE* out, std::FILE* err) { return run_card_import_undo_command(out, err); });
                EXPECT_EQ(undo.status, 1) << what;
                EXPECT_EQ(cards(), old) << what;
            }
        }
        // After all the failures a plain import has to succeed, and it appends its cards once: no
        // failed attempt has left cards behind.
        EXPECT_EQ(import(import_file).status, 0);
        EXPECT_EQ(cards().size(), old.size() + count * card_record_size);
        EXPECT_EQ(cards().substr(old.size(), card_record_size),
                  card_record("31.12.1999", {count == 1 ? "neu" : "Absatz 0"}));
    }
}

TEST_F(CardImportCommand, UndoPutsTheCardFileBackByteForByteAndKeepsTheImportAsBackup) {
    // The second card is cut to 150 bytes, so the undo has to bring back a file that is no whole
    // number of records. The message further down still counts it as 2 cards.
    const std::string old = card_record("01.01.1990", {"alt"}) + card_record("02.01.1990", {"Rest"}).substr(0, 150);
    put(home + "/GEDANKEN.TEL", old);
    auto undo = [] {
        return run_captured([](std::FILE* out, std::FILE* err) { return run_card_import_undo_command(out, err); });
    };
    // Nothing has been imported yet, so there is no backup to return to.
    CommandRun r = undo();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "gedan: Es gibt keine " + home + "/GEDANKEN.BAK, also keinen Import zum Zurücknehmen.\n");

    put(import_file, "neu\n");
    ASSERT_EQ(import(import_file).status, 0);
    const std::string imported = cards();
    EXPECT_EQ(get(home + "/GEDANKEN.BAK"), old);
    r = undo();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "Der Import ist zurückgenommen: GEDANKEN.TEL hat wieder 2 Karten; die Kartei des Imports steht jetzt in " +
            home + "/GEDANKEN.BAK.\n");
    EXPECT_EQ(cards(), old);
    // The undo exchanges the two files instead of discarding one: the import's cards remain
    // available as the backup.
    EXPECT_EQ(get(home + "/GEDANKEN.BAK"), imported);
    EXPECT_EQ(undo().status, 1);  // once only: the card file is no longer the import's
    EXPECT_EQ(cards(), old);

    // A card written, changed or sorted since: the import stays.
    ASSERT_EQ(import(import_file).status, 0);
    // Changes the last byte and keeps the length, so a comparison of sizes would not notice. The
    // undo must recognise by the content that this is no longer the file the import wrote.
    const std::string changed = cards().substr(0, cards().size() - 1) + "x";
    put(home + "/GEDANKEN.TEL", changed);
    r = undo();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "gedan: " + home +
                         "/GEDANKEN.TEL ist nicht mehr die Kartei, die der letzte Import geschrieben hat "
                         "(seitdem geschrieben, geändert oder sortiert); der Import wird nicht zurückgenommen.\n");
    EXPECT_EQ(cards(), changed);
    // The refusal leaves the backup alone as well, so the cards from before the import can still
    // be taken from there.
    EXPECT_EQ(get(home + "/GEDANKEN.BAK"), old);
}

// The undo refuses a card file or a backup that may not be written, as the
// import does (0444, for root too), and both stay as they are.
TEST_F(CardImportCommand, UndoRefusesAFileThatMayNotBeWritten) {
    const std::string old = card_record("01.01.1990", {"alt"});
    put(home + "/GEDANKEN.TEL", old);
    put(import_file, "neu\n");
    ASSERT_EQ(import(import_file).status, 0);
    const std::string imported = cards();
    // Locks one of the two files at a time, as the undo has to write both. Each round ends by
    // making its file writable again, so the next one tests a single lock.
    for (const char* locked : {"GEDANKEN.TEL", "GEDANKEN.BAK"}) {
        SCOPED_TRACE(locked);
        chmod((home + "/" + locked).c_str(), 0444);
        CommandRun r =
            run_captured([](std::FILE* out, std::FILE* err) { return run_card_import_undo_command(out, err); });
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("GEDANKEN.TEL"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(cards(), imported);
        EXPECT_EQ(get(home + "/GEDANKEN.BAK"), old);
        chmod((home + "/" + locked).c_str(), 0644);
    }
    // With the backup alone locked, the message still speaks of GEDANKEN.TEL and says that nothing
    // was brought back.
    chmod((home + "/GEDANKEN.BAK").c_str(), 0444);
    CommandRun r = run_captured([](std::FILE* out, std::FILE* err) { return run_card_import_undo_command(out, err); });
    EXPECT_EQ(r.err, "gedan: " + command_file_error(home + "/GEDANKEN.TEL", 75) + " Es wurde nichts zurückgeholt.\n");
}

TEST_F(CardImportCommand, UndoWithoutADataDirectoryMakesNone) {
    // Covers the directory named by GEDAN_HOME, where a typing error is likely to show, and the
    // default one. The import makes a missing directory; an undo has nothing to find there and
    // must not leave an empty one behind.
    for (bool chosen : {true, false}) {
        const std::string missing = root + (chosen ? "/vertippt" : "/xdg/gedan");
        if (chosen) {
            setenv("GEDAN_HOME", missing.c_str(), 1);
        } else {
            unsetenv("GEDAN_HOME");
            setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
        }
        CommandRun r =
            run_captured([](std::FILE* out, std::FILE* err) { return run_card_import_undo_command(out, err); });
        EXPECT_EQ(r.status, 1) << missing;
        EXPECT_EQ(r.err, "gedan: Das Datenverzeichnis " + missing + " gibt es nicht. Es wurde nichts zurückgeholt.\n");
        EXPECT_FALSE(exists(missing)) << missing;
    }
}

TEST_F(CardImportCommand, UndoOfTheFirstImportLeavesNoCardFile) {
    put(import_file, "neu\n");
    ASSERT_EQ(import(import_file).status, 0);
    CommandRun r = run_captured([](std::FILE* out, std::FILE* err) { return run_card_import_undo_command(out, err); });
    EXPECT_EQ(r.status, 0) << r.err;
    // Before the import there was no card file, so undoing it removes the file and does not leave
    // an empty one. The stamp GEDANKEN.IMP is gone too, while the import's cards stay in the
    // backup.
    EXPECT_EQ(listing(home), (std::vector<std::string>{".gedan.lock", "GEDANKEN.BAK"}));
    EXPECT_EQ(get(home + "/GEDANKEN.BAK"), card_record("31.12.1999", {"neu"}));
}

// Standard input past the limit is refused without being held: a child
// that may map only 64 MB more than it has reads 1.2 GB of text to the
// limit and no further, and 1.2 GB of zero bytes no further than the first
// block.
TEST_F(CardImportCommand, MoreThanAGigabyteOnStandardInputIsRefusedWithinLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit leaves no room for the sanitizer's shadow memory";
#endif
    struct Case {
        // Repeated to fill the blocks sent. Lines of 59 letters are valid text, so they are read
        // up to the size limit, while zero bytes already show in the first block that this is no
        // text.
        std::string line;
        std::string message;
    } cases[] = {
        {std::string(59, 'x') + "\n", "gedan: -: Die Datei ist für den Import zu groß (über 1 GB).\n"},
        {std::string(60, '\0'),
         "gedan: -: Die Datei ist keine Textdatei (Nullbytes oder Steuerzeichen). Es wurde nichts importiert.\n"},
    };
    const std::string messages = root + "/messages";
    for (const Case& c : cases) {
        int pipe_fds[2];
        ASSERT_EQ(pipe(pipe_fds), 0);
        pid_t writer = fork();
        if (writer == 0) {
            // The writer keeps no reading end. Once the reader has gone, its next write fails and
            // it ends, instead of blocking on a full pipe that nobody empties.
            close(pipe_fds[0]);
            std::string block;
            while (block.size() < (size_t(1) << 16)) block += c.line;
            // 1200 MB in blocks of about 64 KB, more than the limit of 1 GB, without the writer
            // holding more than one block.
            for (size_t sent = 0; sent < size_t(1200) << 20; sent += block.size())
                if (write(pipe_fds[1], block.data(), block.size()) < 0) _exit(0);  // the reader stopped
            _exit(0);
        }
        pid_t reader = fork();
        if (reader == 0) {
            dup2(pipe_fds[0], 0);
            close(pipe_fds[0]);
            // An open writing end in the reader itself would keep the pipe from ever reporting its
            // end.
            close(pipe_fds[1]);
            long pages = 0;
            // The first number in statm is the size of the address space in pages. The limit is
            // set relative to it, because the child starts with everything the test program has
            // mapped already. Holding the input in memory would go far beyond the 64 MB added.
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
            rlimit as{limit, limit};
            setrlimit(RLIMIT_AS, &as);
            std::FILE* err = std::fopen(messages.c_str(), "w");
            std::FILE* out = std::fopen("/dev/null", "w");
            const int status = run_card_import_command("-", false, out, err);
            // Closed by hand, since _exit does not write out what is still in the stream's buffer
            // and the message would be lost. _exit itself keeps the child from running the test
            // program's own clean-up.
            std::fclose(err);
            _exit(status);
        }
        // The parent gives up both ends before waiting. Its copy of the reading end would keep the
        // writer from noticing that the reader has stopped, and the wait for the writer might not
        // return.
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        int status = 0;
        waitpid(reader, &status, 0);
        waitpid(writer, nullptr, 0);
        // Running out of memory could end the child by a signal, which is told apart here from a
        // refusal with status 1.
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(get(messages), c.message);
        EXPECT_FALSE(exists(home + "/GEDANKEN.TEL"));
    }
}

TEST_F(CardImportCommand, BinaryAndOversizedFilesAreRefusedWithoutWritingAnything) {
    const std::string old = card_record("01.01.1990", {"alt"});
    put(home + "/GEDANKEN.TEL", old);
    // The length is given because the sample contains zero bytes, at which a plain literal would
    // end.
    put(import_file, std::string("PK\x03\x04\0\0", 6));
    CommandRun r = import(import_file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "gedan: " + import_file +
                  ": Die Datei ist keine Textdatei (Nullbytes oder Steuerzeichen). Es wurde nichts importiert.\n");
    // A sparse file of more than a gigabyte is refused by its size, not read.
    const std::string huge = root + "/riesig.txt";
    put(huge, "");
    // One byte more than 1 << 30, the smallest size over the limit. Truncating an empty file
    // upwards sets its length without filling the disk.
    ASSERT_EQ(truncate(huge.c_str(), (off_t(1) << 30) + 1), 0);
    r = import(huge);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "gedan: " + huge + ": Die Datei ist für den Import zu groß (über 1 GB).\n");
    EXPECT_EQ(cards(), old);
    // Neither a lock file nor a backup or stamp has appeared: both files were refused before the
    // command touched the data directory.
    EXPECT_EQ(listing(home), (std::vector<std::string>{"GEDANKEN.TEL"}));
}

TEST_F(CardImportCommand, TheMessageNamesTheEncodingAndTheParagraphsEndingInTheMark) {
    // The byte 81 is ü in code page 437 and stands for nothing in Windows-1252, so this single
    // byte decides the encoding.
    put(import_file, "M\x81ller_\r\n\r\nzwei\r\n");
    CommandRun r = import(import_file);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2 Karten hinzugefügt (gelesen als Codepage 437).\n"
              "Ein Absatz endet auf \"_\" und wird beim Drucken mit der nächsten Karte verbunden: Zeile 1.\n" +
                  backup_line());
    EXPECT_EQ(cards(), card_record("31.12.1999", {"M\x81ller_"}) + card_record("31.12.1999", {"zwei"}));
}

// A DOS note with a frame comes out of the export with its frame, and the
// export's CSV imports into the same cards again.
TEST_F(CardImportCommand, ACodePage437FileWithAFrameRoundTripsThroughImportAndExport) {
    const std::string frame = "╔════════╗\r\n║ Größe  ║\r\n╚════════╝\r\n";
    put(import_file, cp437::from_utf8(frame));
    CommandRun r = import(import_file);
    EXPECT_EQ(r.status, 0) << r.err;
    // Compares the first line alone; the sentence about the backup follows it.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1 Karte hinzugefügt (gelesen als Codepage 437).");
    const std::string imported = cards();
    EXPECT_EQ(imported, card_record("31.12.1999", {cp437::from_utf8("╔════════╗"), cp437::from_utf8("║ Größe  ║"),
                                                   cp437::from_utf8("╚════════╝")}));
    const std::string exported = root + "/karten.csv";
    CommandRun e =
        run_captured([&](std::FILE* out, std::FILE* err) { return run_export_command("csv", exported, out, err); });
    ASSERT_EQ(e.status, 0) << e.err;
    // The export is UTF-8, so the frame can be searched for as written here. Each line of the card
    // is a column of its row.
    EXPECT_NE(get(exported).find("╔════════╗,║ Größe  ║,╚════════╝"), std::string::npos) << get(exported);
    // Emptied so that the second import stands alone in the file and can be compared with the
    // first byte for byte. The date agrees as well, because the CSV carries it.
    put(home + "/GEDANKEN.TEL", "");
    r = import(exported);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(cards(), imported);
}

TEST_F(CardImportCommand, AnUnusableDataDirectoryIsNamed) {
    std::string file_home = root + "/datei";
    put(file_home, "kein Verzeichnis");
    setenv("GEDAN_HOME", file_home.c_str(), 1);
    put(import_file, "neu\n");
    CommandRun r = import(import_file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "gedan: Das Datenverzeichnis " + file_home + " ist kein Verzeichnis. Es wurde nichts importiert.\n");
    // The path given as data directory is an ordinary file, which must be neither replaced nor
    // written to.
    EXPECT_EQ(get(file_home), "kein Verzeichnis");
}

TEST_F(CardImportCommand, ADataDirectoryInUseByAnotherGedanIsRefusedWithTheLocksMessage) {
    const std::string old = card_record("01.01.1990", {"alt"});
    put(home + "/GEDANKEN.TEL", old);
    put(import_file, "neu\n");
    // Another program holds the lock as a running gedan does, until told to end.
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        char c = data_dir_lock() == DataDirLock::taken ? 'y' : 'n';
        [[maybe_unused]] ssize_t w = write(ready[1], &c, 1);
        [[maybe_unused]] ssize_t r = read(finish[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    // Waits for the child's report, so the import below cannot run before the lock is taken.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    CommandRun r = import(import_file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "gedan: Das Datenverzeichnis " + home +
                         " wird schon von einem anderen gedan benutzt. Es wurde nichts importiert.\n");
    EXPECT_EQ(cards(), old);
    ASSERT_EQ(write(finish[1], "x", 1), 1);
    // The lock goes with the process that holds it, so the child must have ended before the import
    // is tried again.
    waitpid(other, nullptr, 0);
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);

    r = import(import_file);  // the other program has ended
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(data_dir_locked());  // given up again when the cards are in
}

}  // namespace
