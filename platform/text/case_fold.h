// Upper and lower case over code page 437, as searches and file names fold
// them: a-z and the letters ä ö ü é ñ å ç; ß and everything else unchanged.
#pragma once

#include <string>
#include <string_view>

char upper_char(char c);
char lower_char(char c);
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);
