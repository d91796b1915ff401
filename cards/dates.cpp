// The weekday prefix by the card file's day count, and the sort key.
#include "cards/dates.h"

#include "ui/text.h"

namespace {

const char* const kPrefixes[7] = {"Mo: ", "Di: ", "Mi: ", "Do: ", "Fr: ", "Sa: ", "So: "};

// A field's number; -1 for one too large to be a year (an exponent, say).
long field_number(std::string_view date, size_t from, size_t length) {
    if (from >= date.size()) return 0;
    double v = number_value(date.substr(from, length));
    return v > 1e6 ? -1 : long(v);
}

}  // namespace

std::string weekday_prefix(std::string_view date) {
    if (ltrim(date).size() < 10) return "";
    long y = field_number(date, 6, std::string_view::npos);
    long m = field_number(date, 3, 2);
    long t = field_number(date, 0, 2);
    if (t == 0 || m == 0 || y < 1900) return "";
    if (m >= 3) {
        m += 1;
    } else {
        m += 13;
        y -= 1;
    }
    // The day count of the original formula; y >= 1899 keeps every term positive.
    long long n = (306LL * m) / 10 + 365LL * y + y / 4 + t - 621050;
    long long w = ((n % 7) + 7) % 7;
    return kPrefixes[w];
}

std::array<unsigned char, 10> card_sort_key(const char* d) {
    auto b = [&](int i) { return static_cast<unsigned char>(d[i]); };
    return {b(6), b(7), b(8), b(9), '.', b(3), b(4), '.', b(0), b(1)};
}
