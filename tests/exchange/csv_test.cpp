// CSV fields written and read back: quoting of commas, quotes and line ends,
// rows over several lines, and the errors of a broken file.
#include <gtest/gtest.h>

#include "exchange/csv.h"

namespace {

// The reader strips nothing, so outer blanks need no quotes; a comma, a quote, a CR or an LF does.
// A quote inside is doubled: the field of one quote is written as four, the opening one, the
// doubled pair and the closing one.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyHaveTo) {
    const struct {
        std::string field, written;
    } cases[] = {
        {"", ""},
        {"Äpfel kaufen", "Äpfel kaufen"},
        {" vorn und hinten ", " vorn und hinten "},
        {"Äpfel, Birnen", "\"Äpfel, Birnen\""},
        {"sagte \"ja\"", "\"sagte \"\"ja\"\"\""},
        {"\"", "\"\"\"\""},
        {"eins\r\nzwei", "\"eins\r\nzwei\""},
        {"eins\nzwei", "\"eins\nzwei\""},
        {"eins\rzwei", "\"eins\rzwei\""},
    };
    for (const auto& c : cases) {
        std::string out;
        csv_append_field(out, c.field);
        EXPECT_EQ(out, c.written) << c.field;
    }
}

TEST(Csv, RowsReadBackFieldForFieldWhateverTheFieldsHold) {
    const std::vector<std::vector<std::string>> rows = {
        {"1", "24.05.1993", "Mo", "Äpfel, Birnen", "sagte \"ja\"", "", "eins\r\nzwei"},
        {""},
        {"", "", ""},
        {"a\nb\rc", "\"", ",", "ende"},
    };
    // csv_append_field writes a field without separators, so commas and line ends are added here.
    // The row of one empty field becomes a bare line end and must come back as one empty field.
    std::string text;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) text += ',';
            csv_append_field(text, row[i]);
        }
        text += "\r\n";
    }
    CsvReader r{text};
    std::vector<std::string> fields;
    std::string error;
    for (const auto& row : rows) {
        ASSERT_TRUE(csv_next_row(r, fields, error)) << error;
        EXPECT_EQ(fields, row);
    }
    // False with an empty error is the end of the text; false with a message is a fault.
    EXPECT_FALSE(csv_next_row(r, fields, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(r.line, 8);  // the quoted line ends count as lines of the file
}

TEST(Csv, LoneLineFeedsAndAMissingLastLineEndEndRowsToo) {
    CsvReader r{"a,b\nc,\"d\""};
    std::vector<std::string> fields;
    std::string error;
    ASSERT_TRUE(csv_next_row(r, fields, error));
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(csv_next_row(r, fields, error));
    EXPECT_EQ(fields, (std::vector<std::string>{"c", "d"}));
    EXPECT_FALSE(csv_next_row(r, fields, error));
}

TEST(Csv, ABrokenFileNamesTheLineOfItsFault) {
    const struct {
        std::string text, error;
    } cases[] = {
        {"a,b\r\n\"offen,c\r\nd\r\n", "Zeile 2: das Anführungszeichen wird nicht geschlossen."},
        {"a\r\n\"zu\"x,b\r\n", "Zeile 2: nach dem schließenden Anführungszeichen steht noch Text."},
    };
    for (const auto& c : cases) {
        CsvReader r{c.text};
        std::vector<std::string> fields;
        std::string error;
        ASSERT_TRUE(csv_next_row(r, fields, error)) << c.text;
        EXPECT_FALSE(csv_next_row(r, fields, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
