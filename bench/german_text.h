// German text for the benchmarks, the same on every run (a fixed seed):
// words drawn from a vocabulary by a Zipf-like law (rank r with weight r^-1.15),
// so the first words stand in most cards and the long tail of compounds in
// few; some cards also carry a word made for them alone. Umlauts and ß,
// capitals, commas, quoted words, a few long lines and many short ones,
// blank lines inside cards, cards continued by "_". Card files are code
// page 437, the peers' input (one record a line, paragraphs) UTF-8.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/text/cp437.h"

namespace german {

// Found in exactly one card of a card file made here.
inline constexpr const char* rare_term = "Zauberwort";
// The most frequent word: found in most cards.
inline constexpr const char* common_term = "und";

inline const std::vector<std::string>& common_words() {
    static const std::vector<std::string> words = [] {
        const char* utf8[] = {
            "und",       "die",       "der",     "in",         "zu",        "den",        "das",
            "nicht",     "von",       "sie",     "ist",        "des",       "sich",       "mit",
            "dem",       "dass",      "er",      "es",         "ein",       "ich",        "auf",
            "so",        "eine",      "auch",    "als",        "an",        "nach",       "wie",
            "im",        "für",       "man",     "aber",       "aus",       "durch",      "wenn",
            "nur",       "war",       "noch",    "werden",     "bei",       "hat",        "wir",
            "was",       "wird",      "über",    "können",     "müssen",    "schön",      "Größe",
            "Straße",    "Grüße",     "Bücher",  "Äpfel",      "Öl",        "Übung",      "Tür",
            "Schlüssel", "Müller",    "Bäcker",  "Füße",       "Mädchen",   "Häuser",     "Gärten",
            "Brötchen",  "Käse",      "Gemüse",  "Frühstück",  "Glück",     "Stück",      "Märchen",
            "Lösung",    "Prüfung",   "Gebühr",  "Gefühl",     "Wünsche",   "heißt",      "weiß",
            "groß",      "süß",       "Fuß",     "außerdem",   "später",    "früher",     "natürlich",
            "möglich",   "nächste",   "Termin",  "anrufen",    "Brief",     "schreiben",  "Idee",
            "Buch",      "lesen",     "Einkauf", "Milch",      "Brot",      "Arzt",       "Reise",
            "planen",    "Geld",      "Konto",   "Auto",       "Werkstatt", "Geburtstag", "Karte",
            "morgen",    "heute",     "Abend",   "Uhr",        "Mutter",    "Vater",      "Kinder",
            "Schule",    "Arbeit",    "Woche",   "Montag",     "Freitag",   "Sonntag",    "Jahr",
            "gut",       "sehr",      "immer",   "wieder",     "schon",     "dann",       "hier",
            "dort",      "alles",     "nichts",  "vielleicht", "bitte",     "danke",      "Garten",
            "Haus",      "Zeit",      "Leben",   "Welt",       "Menschen",  "Frau",       "Mann",
            "Hand",      "zwischen",  "während", "gegenüber",  "Ärger",     "Übersicht",  "Öffnungszeiten",
            "Rückruf",   "Bürgeramt",
        };
        std::vector<std::string> w;
        for (const char* s : utf8) w.push_back(cp437::from_utf8(s));
        return w;
    }();
    return words;
}

// The long tail: compounds of two and of three stems.
inline const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = [] {
        const char* heads[] = {"Haus",   "Garten",  "Stadt",  "Kinder", "Schul", "Arbeits", "Geburts", "Wasser",
                               "Feuer",  "Sommer",  "Winter", "Bahn",   "Post",  "Bank",    "Kranken", "Rat",
                               "Bürger", "Straßen", "Brief",  "Markt",  "Musik", "Bücher",  "Wald",    "Berg",
                               "See",    "Zug",     "Flug",   "Tages",  "Abend", "Küchen"};
        const char* tails[] = {"tür",   "garten",   "buch",      "zimmer",   "straße", "karte", "brief", "zeit",
                               "platz", "haus",     "schlüssel", "rechnung", "termin", "tag",   "fest",  "essen",
                               "reise", "gebühr",   "übung",     "prüfung",  "lösung", "größe", "stück", "werk",
                               "laden", "geschäft", "ordnung",   "amt",      "stelle", "kasse"};
        std::vector<std::string> w = common_words();
        std::vector<std::string> two;
        for (const char* h : heads)
            for (const char* t : tails) two.push_back(cp437::from_utf8(std::string(h) + t));
        w.insert(w.end(), two.begin(), two.end());
        for (const std::string& a : two)
            for (const char* t : tails) w.push_back(a + cp437::from_utf8(t));
        return w;
    }();
    return words;
}

class Text {
public:
    explicit Text(uint32_t seed = 1993) : rng_(seed) {
        const auto& v = vocabulary();
        cumulative_.reserve(v.size());
        double sum = 0;
        for (size_t r = 1; r <= v.size(); ++r) cumulative_.push_back(sum += std::pow(double(r), -1.15));
    }

    const std::string& word() {
        double u = std::uniform_real_distribution<double>(0, cumulative_.back())(rng_);
        size_t i = size_t(std::lower_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin());
        return vocabulary()[std::min(i, cumulative_.size() - 1)];
    }

    // A word of syllables made from n alone, so no other card holds it.
    static std::string unique_word(uint32_t n) {
        static const char* syllables[] = {"ba", "ke", "li",    "mo",    "nu",    "ra", "se", "ti",
                                          "wo", "zi", "d\x84", "f\x94", "g\x81", "ha", "je", "pi"};
        std::string w;
        for (int i = 0; i < 5; ++i, n >>= 4) w += syllables[n & 15];
        w[0] = char(w[0] - 'a' + 'A');
        return w + "er";
    }

    // One line of at most width characters: words, commas, now and then a
    // sentence end and a quoted word. length is the aim.
    std::string line(size_t length, size_t width) {
        std::string out;
        bool capital = true;
        for (;;) {
            std::string w = word();
            if (capital && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 'a' + 'A');
            capital = false;
            uint32_t r = rng_() % 100;
            if (r < 4) w = "\"" + w + "\"";
            else if (r < 5) w = "\xAE" + w + "\xAF";  // « »
            if (r >= 90) w += ",";
            else if (r >= 86) w += ".", capital = true;
            size_t need = out.size() + (out.empty() ? 0 : 1) + w.size();
            if (need > width || (out.size() >= length && !out.empty())) break;
            if (!out.empty()) out += ' ';
            out += w;
        }
        return out;
    }

    // A line's aim: many short, a few long.
    size_t line_length() {
        uint32_t r = rng_() % 100;
        if (r < 15) return 48 + rng_() % 7;
        if (r < 80) return 8 + rng_() % 22;
        return 30 + rng_() % 18;
    }

    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_;
    std::vector<double> cumulative_;
};

struct CardFiles {
    int cards = 0;
    int cards_with_common_term = 0;  // counted in the record, case folded as the search folds
    int rare_card = 0;               // the card that holds rare_term
};

inline bool has_term_folded(const std::string& record, const std::string& lower_term) {
    std::string folded = record;
    for (char& c : folded) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') c = char(u - 'A' + 'a');
        else if (u == 0x8E) c = char(0x84);  // Ä
        else if (u == 0x99) c = char(0x94);  // Ö
        else if (u == 0x9A) c = char(0x81);  // Ü
    }
    return folded.find(lower_term) != std::string::npos;
}

// How the cards are filled: as many a user writes (one to four lines, many
// short), or full, all four lines nearly to the end, as a user who writes
// long notes has them (about 236 bytes of CSV a card against 109).
enum class Fill { mixed, full };

inline const char* fill_name(Fill fill) { return fill == Fill::full ? "full cards" : "mixed cards"; }

// The 226 bytes of card number n: date, four lines of 54.
inline std::string card_record(Text& t, int n, int rare_card, Fill fill = Fill::mixed) {
    std::mt19937& rng = t.rng();
    char date[16];
    std::snprintf(date, sizeof date, "%02u.%02u.%04u", unsigned(rng() % 28 + 1), unsigned(rng() % 12 + 1),
                  unsigned(1960 + rng() % 67));
    std::string lines[4];
    const bool full = fill == Fill::full;
    int used = full ? 4 : 1 + int(rng() % 4);  // lines with text; the rest stay blank
    for (int k = 0; k < used; ++k) lines[k] = t.line(full ? 46 + rng() % 9 : t.line_length(), 54);
    if (!full && used >= 3 && rng() % 8 == 0) lines[1].clear();  // a blank line inside the card
    if (rng() % 10 == 0) {
        std::string u = Text::unique_word(uint32_t(n));
        if (lines[0].size() + 1 + u.size() <= 54) lines[0] += " " + u;
    }
    if (n == rare_card) lines[0] = cp437::from_utf8("Das Zauberwort heißt Sesam, öffne dich");
    if (rng() % 30 == 0) {  // continued on the next card
        std::string& last = lines[used - 1];
        if (last.size() >= 54) last.resize(53);
        last += "_";
    }
    std::string rec(date, 10);
    for (const std::string& l : lines) rec += l + std::string(54 - l.size(), ' ');
    return rec;
}

// A card file (code page 437) and the same records one a line (UTF-8).
inline CardFiles write_card_files(int count, const std::string& tel_path, const std::string& lines_path,
                                  uint32_t seed = 1993, Fill fill = Fill::mixed) {
    Text t(seed);
    CardFiles f;
    f.cards = count;
    f.rare_card = count - count / 7;
    std::ofstream tel(tel_path, std::ios::binary), txt(lines_path, std::ios::binary);
    const std::string common = common_term;
    std::string block, text_block;
    for (int n = 1; n <= count; ++n) {
        std::string rec = card_record(t, n, f.rare_card, fill);
        if (has_term_folded(rec, common)) ++f.cards_with_common_term;
        block += rec;
        text_block += cp437::to_utf8(rec);
        text_block += '\n';
        if (block.size() > (1 << 20)) {
            tel << block;
            txt << text_block;
            block.clear();
            text_block.clear();
        }
    }
    tel << block;
    txt << text_block;
    return f;
}

// Paragraphs of two to six lines, some longer than a card line, UTF-8,
// separated by blank lines.
inline void write_paragraphs(int count, const std::string& path, uint32_t seed = 1994) {
    Text t(seed);
    std::ofstream out(path, std::ios::binary);
    std::string block;
    for (int p = 0; p < count; ++p) {
        int lines = 2 + int(t.rng()() % 5);
        for (int l = 0; l < lines; ++l) {
            size_t aim = t.rng()() % 8 == 0 ? 70 : t.line_length();
            block += cp437::to_utf8(t.line(aim, 78));
            block += '\n';
        }
        block += '\n';
        if (block.size() > (1 << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block;
}

}  // namespace german
