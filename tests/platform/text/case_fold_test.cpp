// Case folding over code page 437.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/case_fold.h"
#include "platform/text/cp437.h"

namespace {

// Folds a table of code page 437 texts to upper and lower case, with the cases written in UTF-8
// and converted in and back out around each fold. Characters without a partner in the code page,
// such as ß or à, must come back unchanged. A sweep over the 256 byte values then tests the single
// character functions.
TEST(CaseFold, UpperAndLowerOverCodePage437) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const std::vector<Case> cases = {
        {"abc xyz", "ABC XYZ", "abc xyz"},
        {"Grüße aus Köln", "GRÜßE AUS KÖLN", "grüße aus köln"},
        {"äöü ÄÖÜ", "ÄÖÜ ÄÖÜ", "äöü äöü"},
        {"é ñ å ç", "É Ñ Å Ç", "é ñ å ç"},
        {"É Ñ Å Ç", "É Ñ Å Ç", "é ñ å ç"},
        {"ß", "ß", "ß"},
        {"à è ê ï æ", "à è ê ï æ", "à è ê ï æ"},  // no upper case of their own in the table
        {"≡ ► 123 @[`{", "≡ ► 123 @[`{", "≡ ► 123 @[`{"},
        {"AT.NRT", "AT.NRT", "at.nrt"},
    };
    for (const Case& c : cases) {
        std::string text = cp437::from_utf8(c.text);
        EXPECT_EQ(cp437::to_utf8(to_upper(text)), c.upper) << c.text;
        EXPECT_EQ(cp437::to_utf8(to_lower(text)), c.lower) << c.text;
    }
    for (int b = 0; b < 256; ++b) {  // folding never goes anywhere but back
        char c = char(b);
        // If two letters shared one upper case, only one of them could come back, and this would
        // fail for the other.
        if (upper_char(c) != c) {
            EXPECT_EQ(lower_char(upper_char(c)), c) << b;
        }
        if (lower_char(c) != c) {
            EXPECT_EQ(upper_char(lower_char(c)), c) << b;
        }
    }
}

}  // namespace
