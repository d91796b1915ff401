// Dates of cards: the weekday shown before a date and the key the sort
// orders cards by.
#pragma once

#include <array>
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
