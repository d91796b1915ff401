// The fast writers of code page 437 text as UTF-8 against the plain
// conversion, over texts of every length and byte, the special bytes at
// every place within a step of sixteen and of eight bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/text/cp437.h"
#include "platform/text/cp437_out.h"

namespace {

// Checks the fast writers, the test for CSV quotes and the search for trailing blanks against slow
// versions that go byte by byte. The expected strings come from cp437::to_utf8 with zero bytes
// turned into blanks first, and the quoted forms are built on top of that. texts() supplies the
// inputs, and the one test runs each of them through every function.
std::string with_blanks_for_zeros(std::string s) {
    for (char& c : s)
        if (c == '\0') c = ' ';
    return s;
}

std::string plain_utf8(const std::string& cp437_text) { return cp437::to_utf8(with_blanks_for_zeros(cp437_text)); }

// Doubling the quotes after the conversion is sound because no byte of a multi-byte UTF-8
// character equals the quote: a"b becomes "a""b".
std::string plain_quoted(const std::string& cp437_text) {
    std::string out = "\"";
    for (char c : plain_utf8(cp437_text)) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string plain_json(const std::string& cp437_text) {
    std::string out = "\"";
    for (char c : plain_utf8(cp437_text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Zero bytes count as blanks here too, so a text of nothing else gives 0.
size_t plain_trimmed(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return n;
}

// Mostly printable ASCII, as card text is, with every other byte now and then.
std::vector<std::string> texts() {
    std::vector<std::string> all;
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 rng(437);
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 70 and each comes up at least five times in the 400 rounds.
        size_t length = size_t(round % 71);
        std::string s;
        for (size_t i = 0; i < length; ++i) {
            uint32_t r = rng() % 100;
            // r below 70 gives printable ASCII, 70 to 79 a blank, 80 to 84 a zero byte, 85 to 89 a
            // comma, quote or backslash, and the rest any byte.
            s += r < 70   ? char(' ' + rng() % 95)
                 : r < 80 ? ' '
                 : r < 85 ? char(0)
                 : r < 90 ? ",\"\\"[r % 3]
                          : char(rng() % 256);
        }
        all.push_back(s);
    }
    for (int b = 0; b < 256; ++b)
        for (size_t at = 0; at < 25; ++at) all.push_back(std::string(at, 'a') + char(b) + std::string(24 - at, 'z'));
    // Long blank ends, as padded card lines have.
    for (size_t blanks = 0; blanks < 60; ++blanks) {
        all.push_back("x" + std::string(blanks, ' '));
        // Even counts put zero bytes before the last blank, so the trimming has to cross a mix of
        // both.
        all.push_back("Zeile" + std::string(blanks, blanks % 2 ? ' ' : '\0') + " ");
        all.push_back(std::string(blanks, ' '));
    }
    return all;
}

TEST(Cp437Out, AgreesWithThePlainConversion) {
    for (const std::string& s : texts()) {
        // The writer returns the place after its last byte, and the resize cuts the buffer there.
        // Code page byte 0x7F converts to ⌂, so a filler byte that a writer skipped over cannot
        // match the expected text.
        std::string out(cp437_out_room(s.size()), '\x7f');
        out.resize(size_t(put_cp437_as_utf8(out.data(), s.data(), s.size()) - out.data()));
        ASSERT_EQ(out, plain_utf8(s)) << testing::PrintToString(s);

        std::string quoted(cp437_out_room(s.size()), '\x7f');
        quoted.resize(size_t(put_cp437_as_quoted_csv(quoted.data(), s.data(), s.size()) - quoted.data()));
        ASSERT_EQ(quoted, plain_quoted(s)) << testing::PrintToString(s);

        std::string json(cp437_out_room(s.size()), '\x7f');
        json.resize(size_t(put_cp437_as_json_string(json.data(), s.data(), s.size()) - json.data()));
        ASSERT_EQ(json, plain_json(s)) << testing::PrintToString(s);

        ASSERT_EQ(needs_csv_quotes(s.data(), s.size()), s.find_first_of(",\"") != std::string::npos)
            << testing::PrintToString(s);
        ASSERT_EQ(blank_trimmed_size(s.data(), s.size()), plain_trimmed(s)) << testing::PrintToString(s);
    }
}

}  // namespace
