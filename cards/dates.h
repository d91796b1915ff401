// Dates of cards: the weekday shown before a date and the key the sort
// orders cards by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// "Mo: " ... "So: " for a day.month.year text, empty when it holds no
// usable date. Every fourth year is a leap year, so the weekday is right
// from 1 March 1900 to 28 February 2100; days and months are only tested
// for being non-zero.
std::string weekday_prefix(std::string_view date);
// The same without a copy: a view of a constant text.
std::string_view weekday_prefix_view(std::string_view date);

// Year.month.day of the 10 date characters (24.05.1993 gives 1993.05.24),
// compared as unsigned bytes.
std::array<unsigned char, 10> card_sort_key(const char* date10);

// True for a day that the calendar has (leap years by the Gregorian rule).
bool is_calendar_date(int year, int month, int day);
// "1994-01-31" for a stored date "31.01.1994" that is a calendar date,
// empty for anything else (blank, 31.02.1994, text).
std::string card_date_iso(std::string_view date);

// What the commands that show a million cards need of a date: its weekday
// prefix, and whether it is a calendar date in the form DD.MM.YYYY (its ISO
// form is then its digits in the other order). The common form is read
// once for both, by its digits; that costs less than looking the text up
// among the dates seen before, which a million cards with some 20,000
// dates would mostly miss in the cache.
struct DateFacts {
    std::string_view weekday_prefix = "";  // empty, but pointing somewhere: callers memcpy from it
    bool calendar = false;
};
DateFacts date_facts(std::string_view date);
