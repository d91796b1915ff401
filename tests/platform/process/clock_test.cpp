// The DOS forms of date and time, and GEDAN_NOW fixing them.
#include <cstdlib>
#include <regex>

#include <gtest/gtest.h>

#include "platform/process/clock.h"
#include "platform/temp_home.h"

namespace {

// Each test sets GEDAN_NOW, calls clock_reload() so that the clock takes up the new value, and
// then reads it back through the date, time, seconds and weekday functions. The base fixture puts
// the variable back afterwards and reloads once more, so no fixed moment leaks into the next test.
class ClockTest : public TempHome {};

TEST_F(ClockTest, FixedMomentGivesDosForms) {
    struct Case {
        const char* now;
        const char* date;
        const char* time;
        double seconds;
        int weekday;  // 0 = Sunday
    };
    // Covers both ends of a day, a leap day and a moment before 1970. Seconds count from midnight:
    // 13:05:09 is 13*3600 + 5*60 + 9 = 47109.
    const std::vector<Case> cases = {
        {"2026-12-24T13:05:09", "12-24-2026", "13:05:09", 47109, 4},
        {"1994-12-24T00:00:00", "12-24-1994", "00:00:00", 0, 6},
        {"2000-01-01T23:59:59", "01-01-2000", "23:59:59", 86399, 6},
        {"2024-02-29T12:00:00", "02-29-2024", "12:00:00", 43200, 4},
        {"1969-07-20T20:17:40", "07-20-1969", "20:17:40", 73060, 0},
    };
    for (const Case& c : cases) {
        setenv("GEDAN_NOW", c.now, 1);
        clock_reload();
        EXPECT_EQ(dos_date(), c.date) << c.now;
        EXPECT_EQ(dos_time(), c.time) << c.now;
        EXPECT_DOUBLE_EQ(seconds_since_midnight(), c.seconds) << c.now;
        EXPECT_EQ(weekday_today(), c.weekday) << c.now;
    }
}

TEST_F(ClockTest, MalformedFixedMomentFallsBackToTheRealClock) {
    const std::regex date_form("\\d\\d-\\d\\d-\\d\\d\\d\\d"), time_form("\\d\\d:\\d\\d:\\d\\d");
    // A moment far from any real clock, so the fallback cannot match it by chance.
    for (const char* bad :
         {"", "1987-13-01T00:00:00", "1987-06-24", "1987-06-24T25:00:00", "morgen", "1987-06-24T13:05:09x"}) {
        setenv("GEDAN_NOW", bad, 1);
        clock_reload();
        EXPECT_TRUE(std::regex_match(dos_date(), date_form)) << bad;
        EXPECT_TRUE(std::regex_match(dos_time(), time_form)) << bad;
        // Catches a parser that keeps the valid date part of a text whose time is missing, out of
        // range or followed by a stray character.
        EXPECT_NE(dos_date(), "06-24-1987") << bad;
        double s = seconds_since_midnight();
        EXPECT_GE(s, 0.0);
        EXPECT_LT(s, 86400.0);
        EXPECT_GE(weekday_today(), 0);
        EXPECT_LE(weekday_today(), 6);
    }
}

TEST_F(ClockTest, MonotonicClockRunsEvenWhenTheWallClockIsFixed) {
    setenv("GEDAN_NOW", "2026-12-24T13:05:09", 1);
    clock_reload();
    double a = monotonic_seconds();
    timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
    // Asks for 15 ms after a 20 ms sleep, which leaves some slack.
    EXPECT_GE(monotonic_seconds() - a, 0.015);
}

}  // namespace
