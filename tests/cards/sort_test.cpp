// The sort by date: the order, ties, never-written cards, and a failure at
// any step of writing the new file leaving the old one byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "cards/dates.h"
#include "cards/sort.h"
#include "cards/store.h"
#include "editor/editor_fixture.h"
#include "platform/files/bulk_files.h"

namespace {

// Ten bytes of date and 216 of text make the 226 of a record. resize pads with blanks but also
// cuts, and it leaves a date of ten zero bytes alone, which is how a never-written card is made.
std::string record(const std::string& date, const std::string& text) {
    std::string r = date;
    r.resize(10, ' ');
    std::string l = text;
    l.resize(216, ' ');
    return r + l;
}

// Each record becomes its date, a blank, the first two characters of its text and ";", so a
// one-letter text shows with a blank behind it. A rest of fewer than ten bytes is not listed.
std::string dates_in(const std::string& bytes) {
    std::string out;
    for (size_t at = 0; at + 10 <= bytes.size(); at += 226) {
        std::string d = bytes.substr(at, 10);
        out += (d[0] == '\0' ? std::string("<leer>") : d) + " " + bytes.substr(at + 10, 2) + ";";
    }
    return out;
}

class CardSort : public EditorTest {
protected:
    // Opens, counts, sorts and closes within one call, so each sort starts from what is in the
    // file now and a repeated call meets no handle from the one before. The null at the end means
    // no callback is told of the progress.
    int sort() {
        RecordFile f;
        EXPECT_EQ(record_open("C:\\GEDANKEN.TEL", f), 0);
        int64_t length = 0;
        record_length(f, length);
        int err = sort_card_file(f, "C:\\GEDANKEN.TEL", card_count_of(length), nullptr);
        record_close(f);
        return err;
    }
    void TearDown() override {
        // The injected fault outlives a single call, so it is cleared here too, lest a test that
        // ends early hand it to the next.
        replace_inject_fault(0, 0);
        EditorTest::TearDown();
    }
};

TEST_F(CardSort, AscendingByYearMonthDayEqualDatesKeepTheirOrder) {
    const struct {
        std::vector<std::pair<std::string, std::string>> cards;
        std::string sorted;
    } cases[] = {
        {{{"02.01.1995", "a"}, {"01.01.1994", "b"}, {"15.06.1994", "c"}}, "01.01.1994 b ;15.06.1994 c ;02.01.1995 a ;"},
        {{{"15.06.1994", "1"}, {"01.01.1990", "2"}, {"15.06.1994", "3"}, {"01.01.1990", "4"}, {"15.06.1994", "5"}},
         "01.01.1990 2 ;01.01.1990 4 ;15.06.1994 1 ;15.06.1994 3 ;15.06.1994 5 ;"},
        {{{"01.01.1990", "x"}, {std::string(10, '\0'), "n"}}, "<leer> n ;01.01.1990 x ;"},
        {{{"31.12.1999", "a"}, {"01.01.2000", "b"}}, "31.12.1999 a ;01.01.2000 b ;"},
        {{{"01.01.2000", "e"}}, "01.01.2000 e ;"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        for (const auto& [date, text] : c.cards) bytes += record(date, text);
        put("GEDANKEN.TEL", bytes);
        EXPECT_EQ(sort(), 0);
        std::string after = get("GEDANKEN.TEL");
        EXPECT_EQ(after.size(), bytes.size());
        EXPECT_EQ(dates_in(after), c.sorted);
    }
}

// Enough cards for the threads that sort parts of the index side by side
// and for a file that goes to the disk while it is written: the order is
// the stable one by the date's year, month and day bytes, whatever they
// hold, and every card arrives whole.
TEST_F(CardSort, ManyCardsAsAStableSortByTheKey) {
    std::mt19937 rng(1993);
    const int32_t count = 150000;
    std::string records(size_t(count) * 226, ' ');
    for (int32_t i = 0; i < count; ++i) {
        char* r = records.data() + size_t(i) * 226;
        const uint32_t kind = rng() % 10;
        if (kind == 0) {
            for (int k = 0; k < 10; ++k) r[k] = char(rng() % 256);  // anything at all
        } else {
            std::snprintf(r, 11, "%02u.%02u.%04u", unsigned(rng() % 3 + 1), unsigned(rng() % 2 + 1),
                          unsigned(1990 + rng() % 3));  // few dates, many ties
        }
    }
    std::vector<uint32_t> expected(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) expected[size_t(i)] = uint32_t(i + 1);
    auto key = [&](uint32_t card) {
        auto k = card_sort_key(records.data() + size_t(card - 1) * 226);
        return std::string(k.begin(), k.end());
    };
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    EXPECT_TRUE(card_sort_order(records.data(), count) == expected);
    put("GEDANKEN.TEL", records);
    ASSERT_EQ(sort(), 0);
    std::string sorted;
    for (uint32_t card : expected) sorted.append(records, size_t(card - 1) * 226, 226);
    EXPECT_TRUE(get("GEDANKEN.TEL") == sorted);
}

TEST_F(CardSort, AShortTrailingFragmentStaysAtTheEnd) {
    // Its date is the earliest of the three: if it counted as a card it would move to the front
    // instead of staying behind.
    const std::string fragment = "01.01.1990 Rest";  // under half a record: no card of its own
    put("GEDANKEN.TEL", record("02.01.1995", "a") + record("01.01.1994", "b") + fragment);
    EXPECT_EQ(sort(), 0);
    EXPECT_EQ(get("GEDANKEN.TEL"), record("01.01.1994", "b") + record("02.01.1995", "a") + fragment);
}

TEST_F(CardSort, AFailureAtAnyStepLeavesTheOldFileAsItWas) {
    std::string bytes;
    for (int i = 0; i < 9000; ++i)  // more than one block of writes
        bytes += record((i % 2 ? "01.01.1990" : "02.02.1980"), std::to_string(i));
    put("GEDANKEN.TEL", bytes);
    int failures = 0;
    for (int step = 1; step < 20; ++step) {
        replace_inject_fault(step, EIO);
        int err = sort();
        replace_inject_fault(0, 0);
        if (err == 0) break;
        ++failures;
        EXPECT_EQ(err, 57) << step;
        EXPECT_TRUE(get("GEDANKEN.TEL") == bytes) << "step " << step;
        EXPECT_EQ(listing(home), std::vector<std::string>{"GEDANKEN.TEL"}) << "step " << step;
    }
    EXPECT_EQ(failures, 9);  // create, reserve, five writes, sync, rename
    EXPECT_NE(get("GEDANKEN.TEL"), bytes);
}

TEST_F(CardSort, WithoutRoomForTheCopyTheDiskIsFullAndNothingChanges) {
    put("GEDANKEN.TEL", record("02.01.1995", "a") + record("01.01.1994", "b"));
    // Step 2 is the reserving of space. The error number passes through: no space gives 61, where
    // an I/O error gives 57.
    replace_inject_fault(2, ENOSPC);
    EXPECT_EQ(sort(), 61);
    EXPECT_EQ(dates_in(get("GEDANKEN.TEL")), "02.01.1995 a ;01.01.1994 b ;");
}

}  // namespace

namespace {

// The callback is a plain function with a fixed signature and cannot see the fixture, so the test
// passes it the directory here, and must do so before sorting.
std::string outside_home;
// Another program rewrites the card file while the sort writes its copy.
void write_from_outside(int32_t, int32_t) {
    // Opening truncates the file, leaving one record in place of two. The stream is a temporary
    // and closes at the end of the statement, so the change is in the file before the sort goes
    // on.
    std::ofstream(outside_home + "/GEDANKEN.TEL", std::ios::binary) << record("09.09.1999", "von draussen");
}

// The sorted copy does not replace a card file changed from outside meanwhile.
TEST_F(CardSort, AFileChangedFromOutsideIsNotReplaced) {
    put("GEDANKEN.TEL", record("02.01.1995", "b") + record("01.01.1994", "a"));
    outside_home = home;
    RecordFile f;
    ASSERT_EQ(record_open("C:\\GEDANKEN.TEL", f), 0);
    // The comparison is with the file as it was on opening: no change yet here, a change after the
    // callback has run. The handle therefore stays open until both answers are taken.
    EXPECT_FALSE(record_changed_outside(f));
    EXPECT_EQ(sort_card_file(f, "C:\\GEDANKEN.TEL", 2, write_from_outside), dos_error::changed_outside);
    EXPECT_TRUE(record_changed_outside(f));
    record_close(f);
    EXPECT_EQ(get("GEDANKEN.TEL"), record("09.09.1999", "von draussen"));
    for (const std::string& name : listing(home)) EXPECT_FALSE(is_replacement_temp_name(name)) << name;
}

}  // namespace
