// The wall clock in DOS forms (being built).
#include "platform/clock.h"

std::string dos_date() { return "01-01-2000"; }
std::string dos_time() { return "00:00:00"; }
double seconds_since_midnight() { return 0; }
int weekday_today() { return 6; }
double monotonic_seconds() { return 0; }
void clock_reload() {}
