// Weekday prefixes and sort keys of card dates.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cards/dates.h"

TEST(WeekdayPrefix, ByTheDayCountOfTheCardFile) {
    const struct {
        const char* date;
        const char* prefix;
    } cases[] = {
        {"24.05.1993", "Mo: "}, {"01.03.1900", "Do: "},    {"01.01.1990", "Mo: "},
        {"01.01.1899", ""},     {"31.02.1994", "Do: "},  // stored as typed, weekday of 3 March
        {"24.12.2026", "Do: "}, {"29.02.2024", "Do: "},    {"05.03.2026", "Do: "},
        {"01.01.2000", "Sa: "}, {"00.05.1993", ""},        {"24.00.1993", ""},
        {"24.05.93", ""},       {"  24.05.93", ""},        {"", ""},
        {"          ", ""},     {"Neuer Gedankenbox", ""}, {"24.05.1e99", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(weekday_prefix(c.date), c.prefix) << c.date;
}

// The plain DD.MM.YYYY form has a quicker reading; a blank after the date
// takes the general one, and both must agree on every such date.
TEST(WeekdayPrefix, PlainDatesAgreeWithTheGeneralReading) {
    char date[16];
    for (int y = 1890; y <= 2110; y += 3)
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 39; ++d) {
                std::snprintf(date, sizeof date, "%02d.%02d.%04d", d, m, y);
                ASSERT_EQ(weekday_prefix(date), weekday_prefix(std::string(date) + " ")) << date;
                // The facts read at once agree with the separate readings.
                const DateFacts facts = date_facts(date);
                ASSERT_EQ(facts.weekday_prefix, weekday_prefix(date)) << date;
                ASSERT_EQ(facts.calendar, !card_date_iso(date).empty()) << date;
            }
}

TEST(CardSortKey, YearMonthDay) {
    auto key = card_sort_key("24.05.1993");
    EXPECT_EQ(std::string(key.begin(), key.end()), "1993.05.24");
}
