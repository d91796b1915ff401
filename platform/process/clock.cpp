// The wall clock in the forms DOS gives it. GEDAN_NOW=YYYY-MM-DDTHH:MM:SS
// freezes it at that moment so that tests see a fixed date and time; pacing
// always uses the monotonic clock, which GEDAN_NOW does not touch.
#include "platform/process/clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct WallTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    double fraction = 0;  // of the current second, for seconds_since_midnight
};

struct ClockState {
    bool fixed = false;   // GEDAN_NOW held a valid moment
    WallTime fixed_at;    // that moment
    bool loaded = false;  // GEDAN_NOW has been read
};
ClockState clock_state;

bool parse_now(const char* text, WallTime& t) {
    int n = 0;
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second, &n) !=
            6 ||
        text[n] != '\0')
        return false;
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

void ensure_loaded() {
    if (clock_state.loaded) return;
    clock_state.loaded = true;
    const char* now = std::getenv("GEDAN_NOW");
    clock_state.fixed = now && parse_now(now, clock_state.fixed_at);
}

WallTime now() {
    ensure_loaded();
    if (clock_state.fixed) return clock_state.fixed_at;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return WallTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,   local.tm_hour,
                    local.tm_min,         local.tm_sec,     ts.tv_nsec / 1e9};
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::string dos_date() {
    WallTime t = now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
    return buf;
}

std::string dos_time() {
    WallTime t = now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

double seconds_since_midnight() {
    WallTime t = now();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.fraction;
}

int weekday_today() {
    WallTime t = now();
    long days = days_from_civil(t.year, t.month, t.day);
    return int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

double monotonic_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void clock_reload() { clock_state.loaded = false; }
