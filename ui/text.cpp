// Text helpers shared by every module: the number texts of the data files
// and BASIC's VAL, and trimming and fitting to a width.
#include "ui/text.h"

#include <cmath>
#include <cstdlib>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Appends the digits at text[i..] to out; returns the index after them.
size_t take_digits(std::string_view text, size_t i, std::string& out) {
    while (i < text.size() && is_digit(text[i])) out += text[i++];
    return i;
}

}  // namespace

std::string number_text(long value) {
    if (value < 0) return std::to_string(value);
    return " " + std::to_string(value);
}

// The longest prefix that reads as a number is copied into a plain C form
// ("-12.5e3") and handed to strtod, so rounding is the library's.
double number_value(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string form;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) form += text[i++];
    size_t mantissa_start = form.size();
    i = take_digits(text, i, form);
    if (i < text.size() && text[i] == '.') {
        form += text[i++];
        i = take_digits(text, i, form);
    }
    bool has_digit = false;
    for (size_t k = mantissa_start; k < form.size(); ++k) has_digit = has_digit || is_digit(form[k]);
    if (!has_digit) return 0;
    // BASIC also writes the exponent of double precision with D.
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        size_t digits_start = exponent.size();
        take_digits(text, j, exponent);
        if (exponent.size() > digits_start) form += exponent;
    }
    return std::strtod(form.c_str(), nullptr);
}

int16_t number_int(std::string_view text) {
    double v = std::nearbyint(number_value(text));  // half to even, as CINT
    if (!(v >= -32768.0)) return -32768;
    if (v > 32767.0) return 32767;
    return int16_t(v);
}

std::string rtrim(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ') --end;
    return std::string(s.substr(0, end));
}

std::string ltrim(std::string_view s) {
    size_t start = 0;
    while (start < s.size() && s[start] == ' ') ++start;
    return std::string(s.substr(start));
}

std::string fit_width(std::string_view s, size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}
