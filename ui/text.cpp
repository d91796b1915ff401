// Text helpers (being built).
#include "ui/text.h"

char upper_char(char c) { return c; }
char lower_char(char c) { return c; }
std::string to_upper(std::string_view s) { return std::string(s); }
std::string to_lower(std::string_view s) { return std::string(s); }
std::string number_text(long value) { return std::to_string(value); }
double number_value(std::string_view) { return 0; }
int16_t number_int(std::string_view) { return 0; }
std::string rtrim(std::string_view s) { return std::string(s); }
std::string ltrim(std::string_view s) { return std::string(s); }
std::string fit_width(std::string_view s, size_t width) { std::string r(s); r.resize(width, ' '); return r; }
