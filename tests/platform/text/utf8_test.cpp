// The one UTF-8 decoder: each kind of sequence, what it gives and how many
// bytes it stands for, as the key decoder and the text readers use them.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/utf8.h"

namespace {

TEST(Utf8Decode, EachKindOfSequence) {
    const struct {
        std::string bytes;
        Utf8Status status;
        size_t length;
        char32_t cp;
    } cases[] = {
        {"a", Utf8Status::ok, 1, U'a'},
        {"\xC3\xA4x", Utf8Status::ok, 2, U'ä'},
        {"\xE2\x82\xAC", Utf8Status::ok, 3, U'€'},
        {"\xF0\x9F\x98\x80", Utf8Status::ok, 4, 0x1F600},
        {"\x80", Utf8Status::stray, 1, 0},
        {"\xC0\x80", Utf8Status::stray, 1, 0},  // an overlong lead
        {"\xF5\x80\x80\x80", Utf8Status::stray, 1, 0},
        {"\xE2\x82x", Utf8Status::broken, 2, 0},
        {"\xE2\x82", Utf8Status::truncated, 2, 0},
        {"\xE0\x80\x80", Utf8Status::bad_value, 3, 0},      // overlong
        {"\xED\xA0\x80", Utf8Status::bad_value, 3, 0},      // a surrogate
        {"\xF4\x90\x80\x80", Utf8Status::bad_value, 4, 0},  // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        Utf8Char d = utf8_decode(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.status, c.status) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.length, c.length) << testing::PrintToString(c.bytes);
        if (c.status == Utf8Status::ok) {
            EXPECT_EQ(d.cp, c.cp) << testing::PrintToString(c.bytes);
        }
    }
}

// The literals of the source are decoded at compile time.
static_assert(utf8_decode("\xC3\x9F", 2).cp == U'ß');

}  // namespace
