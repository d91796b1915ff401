// A card record as the card file stores it, for the tests' fixtures: the
// date and four lines, each padded with blanks, without terminators.
#pragma once

#include <string>
#include <vector>

inline std::string card_record(const std::string& date, std::vector<std::string> lines) {
    std::string r = date;
    r.resize(10, ' ');
    lines.resize(4);
    for (std::string l : lines) {
        l.resize(54, ' ');
        r += l;
    }
    return r;
}
