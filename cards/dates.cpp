// The weekday prefix by the card file's day count, and the sort key.
#include "cards/dates.h"

#include "ui/text.h"

namespace {

constexpr std::string_view kPrefixes[7] = {"Mo: ", "Di: ", "Mi: ", "Do: ", "Fr: ", "Sa: ", "So: "};

// A field's number; -1 for one too large to be a year (an exponent, say).
long field_number(std::string_view date, size_t from, size_t length) {
    if (from >= date.size()) return 0;
    double v = number_value(date.substr(from, length));
    return v > 1e6 ? -1 : long(v);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The common form DD.MM.YYYY (nothing after it) read without the general
// number reading, which a search printing a million cards would feel.
bool plain_date(std::string_view d, long& t, long& m, long& y) {
    if (d.size() != 10 || d[2] != '.' || d[5] != '.') return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!is_digit(d[size_t(i)])) return false;
    auto digits = [&](int from, int n) {
        long v = 0;
        for (int i = from; i < from + n; ++i) v = v * 10 + (d[size_t(i)] - '0');
        return v;
    };
    t = digits(0, 2);
    m = digits(3, 2);
    y = digits(6, 4);
    return true;
}

// 0 (Monday) to 6 for day t, month m, year y; -1 for no usable date.
int plain_weekday_index(long t, long m, long y) {
    if (t == 0 || m == 0 || y < 1900) return -1;
    if (m >= 3) {
        m += 1;
    } else {
        m += 13;
        y -= 1;
    }
    // The day count of the original formula; y >= 1899 keeps every term positive.
    long long n = (306LL * m) / 10 + 365LL * y + y / 4 + t - 621050;
    return int(((n % 7) + 7) % 7);
}

// The same for a day.month.year text.
int weekday_index(std::string_view date) {
    long y = 0, m = 0, t = 0;
    if (!plain_date(date, t, m, y)) {
        if (ltrim(date).size() < 10) return -1;
        y = field_number(date, 6, std::string_view::npos);
        m = field_number(date, 3, 2);
        t = field_number(date, 0, 2);
    }
    return plain_weekday_index(t, m, y);
}

}  // namespace

std::string weekday_prefix(std::string_view date) { return std::string(weekday_prefix_view(date)); }

std::string_view weekday_prefix_view(std::string_view date) {
    const int w = weekday_index(date);
    // Empty, but pointing somewhere: callers memcpy from it.
    return w < 0 ? std::string_view("") : kPrefixes[w];
}

std::array<unsigned char, 10> card_sort_key(const char* d) {
    auto b = [&](int i) { return static_cast<unsigned char>(d[i]); };
    return {b(6), b(7), b(8), b(9), '.', b(3), b(4), '.', b(0), b(1)};
}

bool is_calendar_date(int year, int month, int day) {
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

std::string card_date_iso(std::string_view date) {
    auto digits = [&](size_t from, size_t n, int& value) {
        value = 0;
        for (size_t i = from; i < from + n; ++i) {
            if (i >= date.size() || date[i] < '0' || date[i] > '9') return false;
            value = value * 10 + (date[i] - '0');
        }
        return true;
    };
    int d = 0, m = 0, y = 0;
    if (date.size() != 10 || date[2] != '.' || date[5] != '.' || !digits(0, 2, d) || !digits(3, 2, m) ||
        !digits(6, 4, y) || !is_calendar_date(y, m, d))
        return "";
    std::string iso(date.substr(6, 4));
    iso += '-';
    iso += date.substr(3, 2);
    iso += '-';
    iso += date.substr(0, 2);
    return iso;
}

DateFacts date_facts(std::string_view date) {
    DateFacts facts;
    long t = 0, m = 0, y = 0;
    if (!plain_date(date, t, m, y)) {
        facts.weekday_prefix = weekday_prefix_view(date);
        return facts;
    }
    const int w = plain_weekday_index(t, m, y);
    if (w >= 0) facts.weekday_prefix = kPrefixes[w];
    facts.calendar = is_calendar_date(int(y), int(m), int(t));
    return facts;
}
