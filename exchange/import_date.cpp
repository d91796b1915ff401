// The dates a file to import may hold, in the form a card stores them.
#include "cards/dates.h"
#include "exchange/import.h"
#include "ui/text.h"

namespace {

// The three runs of digits of text between sep, each non-empty; false for
// anything else.
bool date_parts(const std::string& text, char sep, std::vector<std::string>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t end = text.find(sep, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return false;
        out.push_back(part);
        if (end == std::string::npos) return out.size() == 3;
        start = end + 1;
    }
}

std::string two_digits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

// DD.MM.YYYY for a day of the calendar; false for any other.
bool stored_date(int y, int m, int d, std::string& date) {
    if (!is_calendar_date(y, m, d)) return false;
    date = two_digits(d) + "." + two_digits(m) + "." + std::to_string(y);
    return true;
}

}  // namespace

bool import_date(std::string_view text, std::string& date) {
    const std::string t = ltrim(rtrim(text));
    std::vector<std::string> p;
    if (t.empty()) {
        date.clear();
        return true;
    }
    if (date_parts(t, '.', p) && p[0].size() == 2 && p[1].size() == 2 && p[2].size() == 4) {
        date = t;  // the stored form, as the card file holds it
        return true;
    }
    if (date_parts(t, '-', p) && p[0].size() == 4 && p[1].size() == 2 && p[2].size() == 2)
        return stored_date(std::stoi(p[0]), std::stoi(p[1]), std::stoi(p[2]), date);
    if (date_parts(t, '.', p) && p[0].size() <= 2 && p[1].size() <= 2 && (p[2].size() == 4 || p[2].size() == 2)) {
        int y = std::stoi(p[2]);
        if (p[2].size() == 2) y += y < 70 ? 2000 : 1900;
        return stored_date(y, std::stoi(p[1]), std::stoi(p[0]), date);
    }
    return false;
}
