// The clock: DOS date and time texts and the pacing of short waits.
// GEDAN_NOW=YYYY-MM-DDTHH:MM:SS fixes the wall clock (for tests).
#pragma once

#include <string>

// "MM-DD-YYYY", as DOS gives the date.
std::string dos_date();
// "HH:MM:SS".
std::string dos_time();
// Seconds since midnight of the wall clock.
double seconds_since_midnight();
// 0 = Sunday ... 6 = Saturday, of today.
int weekday_today();
// Monotonic seconds, for pacing.
double monotonic_seconds();
// Re-read GEDAN_NOW (tests set it with setenv).
void clock_reload();
