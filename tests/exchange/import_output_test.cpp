// The import's output held fixed: the records and the message the command
// gives for the benchmark's paragraphs and for a table of files of every
// kind the import reads (the export's CSV, code page 437, Windows-1252,
// UTF-16), compared with what it gave when these figures were taken. A
// change of the import that changes a card shows here, whatever its cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/german_text.h"
#include "exchange/exchange_support.h"
#include "exchange/import.h"
#include "platform/temp_home.h"

namespace {

std::string fnv(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// What a file gives, in one text: the records' count and hash, the encoding,
// the characters replaced, the paragraphs ending in the mark.
std::string summary(const CardImport& r) {
    std::string s = std::to_string(r.records.size() / card_record_size) + " " + fnv(r.records) + " " + r.encoding +
                    " " + std::to_string(r.replaced);
    for (const auto& [first, last] : r.underscored) s += " " + std::to_string(first) + "-" + std::to_string(last);
    return r.error.empty() ? s : s + " " + r.error;
}

std::string utf16le(const std::string& ascii_and_latin1) {
    std::string s = "\xFF\xFE";
    for (char c : ascii_and_latin1) s += c, s += '\0';
    return s;
}

std::string utf16be(const std::string& ascii_and_latin1) {
    std::string s = "\xFE\xFF";
    for (char c : ascii_and_latin1) s += '\0', s += c;
    return s;
}

const std::string kHeader = "Nummer,Datum,Wochentag,Zeile 1,Zeile 2,Zeile 3,Zeile 4";

struct Case {
    const char* what;
    std::string bytes;
    const char* plain;  // summary of the cards, lines as they stand
    const char* prose;  // with the lines of a paragraph joined
};

std::vector<Case> cases() {
    const std::string long_line(130, 'w');
    return {
        {"export CSV with commas",
         kHeader + "\r\n1,24.05.1993,Mo,eins,\"zwei, drei\",,vier\r\n2,,,\"'=1+1\",\"a\r\nb\"\r\n3,2026-12-25,,\"" +
             long_line + "\"\r\n",
         "3 2cb71aecc17deac5 UTF-8 0", "3 2cb71aecc17deac5 UTF-8 0"},
        {"export CSV with semicolons in Windows-1252",
         "Nummer;Datum;Wochentag;Zeile 1;Zeile 2;Zeile 3;Zeile 4\r\n1;1.2.2026;So;K\xE4the \x84zitiert\x93;\x80 5\r\n"
         "2;24.12.94;;M\xFCller;;;Stra\xDF"
         "e\r\n",
         "2 213bc6015ec324b5 Windows-1252 3", "2 213bc6015ec324b5 Windows-1252 3"},
        {"export CSV with tabs", "Nummer\tDatum\tWochentag\tZeile 1\tZeile 2\tZeile 3\tZeile 4\n1\t\t\teins\tzwei\n",
         "1 04cabd2484cfae3b UTF-8 0", "1 04cabd2484cfae3b UTF-8 0"},
        {"code page 437 with CR LF and ^Z",
         "Gr\x81\xE1"
         "e aus M\x81nchen\r\nvon K\x84the\r\n\r\n\x99l und \x8E"
         "pfel_\r\n\r\n" +
             long_line + "\r\n\x1A",
         "3 fbbda5c1fb316b42 Codepage 437 0 4-4", "3 be9f5defa544a0d2 Codepage 437 0 4-4"},
        {"Windows-1252 with quotes and euro",
         "\x84Zitat\x93 kostet \x80 5, sagt M\xFCller.\nZweite Zeile\n\n\xC4rger \x96 und \x85\n",
         "2 3210fafec477c18b Windows-1252 5", "2 6b934d1ad5ca5195 Windows-1252 5"},
        {"Latin-1",
         "Stra\xDF"
         "e, Gr\xF6\xDF"
         "e\n\n\xFC"
         "ber alles\n",
         "2 59f36d803bb36fef Windows-1252 0", "2 59f36d803bb36fef Windows-1252 0"},
        {"UTF-16 little endian", utf16le("Erste Zeile\r\nzweite\r\n\r\nK\xE4the\r\n"), "2 035d1540705df2b3 UTF-16 0",
         "2 9bf65384317ce9a3 UTF-16 0"},
        {"UTF-16 big endian", utf16be("M\xFCller\n\n\n" + long_line + "\n"), "2 7229668972cd6dd0 UTF-16 0",
         "2 7229668972cd6dd0 UTF-16 0"},
        {"UTF-8 with a byte order mark and lone CRs",
         "\xEF\xBB\xBF"
         "eins\rzwei\r\rdrei „ő“ – €\r",
         "2 ad56b32e8f59ad9c UTF-8 5", "2 1667b21281615c72 UTF-8 5"},
        {"tabs and a long paragraph", "a\tb\tc\n" + std::string(20, 'x') + "\t" + long_line + "\n1\n2\n3\n4\n5\n",
         "3 08769acc9f8b2e3b UTF-8 0", "1 a32d385c0f6da487 UTF-8 0"},
    };
}

}  // namespace

TEST(ImportOutput, EveryKindOfFileGivesTheCardsItGaveBefore) {
    for (const Case& c : cases()) {
        EXPECT_EQ(summary(cards_from_import_file(c.bytes, "24.05.1993")), c.plain) << c.what;
        EXPECT_EQ(summary(cards_from_import_file(c.bytes, "24.05.1993", true)), c.prose) << c.what;
    }
}

class ImportOutputCommand : public TempHome {};

// The benchmark's paragraphs through the command, which writes its cards a
// block at a time: the card file and the message.
TEST_F(ImportOutputCommand, TheBenchmarksParagraphsGiveTheCardFileTheyGaveBefore) {
    setenv("GEDAN_NOW", "1999-12-31T12:00:00", 1);
    clock_reload();
    const std::string file = root + "/absaetze.txt";
    german::write_paragraphs(20000, file);
    for (bool prose : {false, true}) {
        put(home + "/GEDANKEN.TEL", card_record("01.01.1990", {"alt"}));
        CommandRun r = run_captured(
            [&](std::FILE* out, std::FILE* err) { return run_card_import_command(file, prose, out, err); });
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string cards = get(home + "/GEDANKEN.TEL");
        std::string message = r.out;  // the data directory's name differs from run to run
        for (size_t at; (at = message.find(home)) != std::string::npos;) message.replace(at, home.size(), "~");
        EXPECT_EQ(std::to_string(cards.size() / card_record_size) + " " + fnv(cards) + " " + fnv(message),
                  prose ? "24558 f1e4b79f4df3ea69 62593ecfe88547d4" : "31386 033101ff62bcabb5 977cce423a42cb5b")
            << r.out;
    }
}
