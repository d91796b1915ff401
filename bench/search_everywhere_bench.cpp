// The search over everything inside the program (F3), as the user meets it:
// the real program on a pseudo-terminal of 80 x 25, on 1,000,000 cards of
// generated German text (bench/german_text.h) and 15 chapters of 18 full
// pages (756 lines of up to 66 characters each). The terminal's bytes are
// read into a small screen model, so a figure ends when the screen shows it:
//  - a term in most cards ("und"): Enter to the frame whose list shows its
//    first screen (19 lines, the last row of the list filled);
//  - a term in one card and one chapter line ("Zauberwort"): Enter to the
//    first frame of the list, and Enter to the list complete (the count
//    without "sucht");
//  - Esc while that search still runs: Esc to the frame without the list.
//    Esc waits the terminal's Esc delay ($ESCDELAY, 25 ms) before it is a key.
// Files are written under $CARDS_BENCH_DIR (default ./build-bench), so the
// card file is in the page cache as a user's would be after a first search.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "german_text.h"

namespace {

constexpr int kCards = 1000000;
constexpr int kRuns = 9;
constexpr double kFirstScreenGoal = 0.100, kEscGoal = 0.050;

// The screen as the program's bytes leave it: the sequences our renderer
// sends (cursor moves, SGR, erase, REP), each cell one UTF-8 glyph.
struct ScreenModel {
    std::vector<std::vector<std::string>> cells =
        std::vector<std::vector<std::string>>(25, std::vector<std::string>(80, " "));
    int row = 0, col = 0;
    std::string last = " ";
    std::string pending;  // an incomplete sequence or glyph

    void put(const std::string& glyph) {
        if (row < 25 && col < 80) cells[size_t(row)][size_t(col)] = glyph;
        last = glyph;
        if (col < 80) ++col;
    }
    void csi(const std::string& params, char final) {
        auto num = [&](size_t i, int def) {
            std::vector<int> v;
            int n = -1;
            for (char c : params) {
                if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
                else if (c == ';') {
                    v.push_back(n);
                    n = -1;
                }
            }
            v.push_back(n);
            return i < v.size() && v[i] > 0 ? v[i] : def;
        };
        if (!params.empty() && (params[0] == '?' || params[0] == '>')) return;
        switch (final) {
        case 'H': row = num(0, 1) - 1, col = num(1, 1) - 1; break;
        case 'A': row -= num(0, 1); break;
        case 'B': row += num(0, 1); break;
        case 'C': col += num(0, 1); break;
        case 'D': col -= num(0, 1); break;
        case 'G': col = num(0, 1) - 1; break;
        case 'b':
            for (int i = num(0, 1); i > 0; --i) put(last);
            break;
        case 'J':
            if (num(0, 0) == 2)
                for (auto& r : cells) r.assign(80, " ");
            break;
        default: break;
        }
        row = std::max(0, std::min(row, 24));
        col = std::max(0, std::min(col, 80));
    }
    void feed(const std::string& bytes) {
        std::string s = pending + bytes;
        pending.clear();
        for (size_t i = 0; i < s.size();) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c == 0x1b) {
                if (i + 1 >= s.size()) {
                    pending = s.substr(i);
                    return;
                }
                if (s[i + 1] != '[') {
                    i += 2;  // ESC ( B and the like: one more byte
                    if (i < s.size() && (s[i - 1] == '(' || s[i - 1] == ')')) ++i;
                    continue;
                }
                size_t j = i + 2;
                while (j < s.size() && (static_cast<unsigned char>(s[j]) < 0x40 || s[j] > 0x7e)) ++j;
                if (j >= s.size()) {
                    pending = s.substr(i);
                    return;
                }
                csi(s.substr(i + 2, j - i - 2), s[j]);
                i = j + 1;
            } else if (c == '\r') {
                col = 0, ++i;
            } else if (c == '\n') {
                row = std::min(row + 1, 24), ++i;
            } else if (c == '\b') {
                col = std::max(col - 1, 0), ++i;
            } else if (c < 0x20) {
                ++i;
            } else {
                size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                if (i + n > s.size()) {
                    pending = s.substr(i);
                    return;
                }
                put(s.substr(i, n));
                i += n;
            }
        }
    }
    std::string row_text(int r) const {
        std::string t;
        for (const std::string& g : cells[size_t(r - 1)]) t += g;
        return t;
    }
    bool has(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (row_text(r).find(text) != std::string::npos) return true;
        return false;
    }
};

// Reads what the program sends until the screen satisfies done or the
// seconds pass; the time it was satisfied, or -1.
template <typename Done>
double read_until(PtyChild& c, ScreenModel& screen, Done done, double seconds) {
    const double end = now_seconds() + seconds;
    for (;;) {
        if (done(screen)) return now_seconds();
        double left = end - now_seconds();
        if (left <= 0) return -1;
        struct pollfd p {
            c.fd, POLLIN, 0
        };
        if (poll(&p, 1, int(left * 1000) + 1) <= 0) continue;
        char buf[65536];
        ssize_t n = read(c.fd, buf, sizeof buf);
        if (n <= 0) return -1;
        screen.feed(std::string(buf, size_t(n)));
    }
}

struct Data {
    std::string dir;
    german::CardFiles made;
};

// The card file, the memo, the titles and 15 full chapters; "Zauberwort"
// in one card and on the last page of chapter 15.
Data make_data() {
    Data d;
    const char* base = std::getenv("CARDS_BENCH_DIR");
    d.dir = std::string(base ? base : "build-bench") + "/search-everywhere-bench";
    std::filesystem::create_directories(d.dir);
    d.made = german::write_card_files(kCards, d.dir + "/GEDANKEN.TEL", d.dir + "/cards.txt");
    std::filesystem::remove(d.dir + "/cards.txt");
    std::ofstream(d.dir + "/PAX.INI", std::ios::binary) << " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
    std::ofstream titles(d.dir + "/AT.N0", std::ios::binary);
    titles << " 1\r\n";
    german::Text t(1815);
    for (int n = 1; n <= 15; ++n) {
        titles << "Kapitel " << n << "\r\n";
        std::ofstream chapter(d.dir + "/AT.N" + std::to_string(n), std::ios::binary);
        for (int i = 1; i <= 18 * 42; ++i) {
            std::string line = t.line(t.line_length() + 10, 66);
            if (n == 15 && i == 18 * 15)
                line = "Ganz hinten steht das Zauberwort";  // the last page a 25-row editor shows
            chapter << (line.empty() ? " " : line) << "\r\n";
        }
    }
    return d;
}

std::string format_ms(double median_seconds, double goal_seconds) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ": median %.1f ms (goal <= %.0f ms, no run over %.0f ms)", median_seconds * 1000,
                  goal_seconds * 1000, goal_seconds * 1500);
    return buf;
}

struct Figures {
    std::vector<double> common_first, rare_first, rare_complete, esc;
    int failures = 0;
};

// One start of the program: the card view, F3, the term typed; gives the
// program with the box waiting for Enter.
bool start_with_term(const Data& d, const std::string& term, PtyChild& c, ScreenModel& screen) {
    c = spawn_on_pty({GEDAN_BINARY}, {"GEDAN_HOME=" + d.dir, "TERM=xterm-256color", "GEDAN_SOUND=off"});
    auto shows = [&](const std::string& text, bool shown, double seconds) {
        return read_until(
                   c, screen, [&](const ScreenModel& s) { return s.has(text) == shown; }, seconds) >= 0;
    };
    if (!shows("sortieren", true, 20)) return false;
    // The answer a terminal gives to the program's question who it is:
    // until one comes, a lone Esc waits 200 ms for the rest of an answer.
    send_keys(c, "\x1b[?62;22c");
    // To the bar first: Esc on the list goes back where the search began,
    // and the card view's own start is not the search's.
    send_keys(c, "\x1b");
    if (!shows("sortieren", false, 5)) return false;
    send_keys(c, "\x1bOR");  // F3
    if (!shows("suchen:", true, 5)) return false;
    send_keys(c, term);
    return shows(term, true, 5);
}

void run_common(const Data& d, Figures& f) {
    PtyChild c;
    ScreenModel screen;
    if (!start_with_term(d, german::common_term, c, screen)) {
        ++f.failures;
        end_on_pty(c);
        return;
    }
    const double enter = now_seconds();
    send_keys(c, "\r");
    // The list's last row (screen row 21) holds a place.
    double shown = read_until(
        c, screen, [](const ScreenModel& s) { return s.row_text(21).find("Karte ") != std::string::npos; }, 10);
    if (shown < 0) ++f.failures;
    else f.common_first.push_back(shown - enter);
    end_on_pty(c);
}

void run_rare(const Data& d, Figures& f, bool press_esc) {
    PtyChild c;
    ScreenModel screen;
    if (!start_with_term(d, german::rare_term, c, screen)) {
        ++f.failures;
        end_on_pty(c);
        return;
    }
    const double enter = now_seconds();
    send_keys(c, "\r");
    double first = read_until(
        c, screen, [](const ScreenModel& s) { return s.row_text(22).find("Treffer") != std::string::npos; }, 10);
    if (first < 0) {
        ++f.failures;
        end_on_pty(c);
        return;
    }
    if (!press_esc) {
        f.rare_first.push_back(first - enter);
        double complete = read_until(
            c, screen, [](const ScreenModel& s) { return s.row_text(22).find(" 2 Treffer ") != std::string::npos; },
            20);
        if (complete < 0) ++f.failures;
        else f.rare_complete.push_back(complete - enter);
        end_on_pty(c);
        return;
    }
    const double esc = now_seconds();
    send_keys(c, "\x1b");
    double gone = read_until(
        c, screen, [](const ScreenModel& s) { return !s.has("Treffer"); }, 10);
    if (gone < 0 || screen.has(" 2 Treffer ")) ++f.failures;
    else f.esc.push_back(gone - esc);
    end_on_pty(c);
}

}  // namespace

int main() {
    std::printf("Search over everything (F3) on 1,000,000 cards and 15 chapters of 18 pages, 80 x 25 pty\n");
    std::fflush(stdout);
    Data d = make_data();
    std::printf("\"%s\" in %d cards, \"%s\" in 1 card and 1 chapter line\n", german::common_term,
                d.made.cards_with_common_term, german::rare_term);
    Figures f;
    run_rare(d, f, false);  // the files into the page cache
    f = Figures{};
    for (int i = 0; i < kRuns; ++i) {
        run_common(d, f);
        run_rare(d, f, false);
        run_rare(d, f, true);
    }
    std::printf("term in most cards, Enter to the first screen of the list: %s\n", spread_ms(f.common_first).c_str());
    std::printf("term in one card, Enter to the list's first frame:       %s\n", spread_ms(f.rare_first).c_str());
    std::printf("term in one card, Enter to the list complete:            %s\n", spread_ms(f.rare_complete).c_str());
    std::printf("Esc while the search runs, to the frame without the list: %s\n", spread_ms(f.esc).c_str());
    if (f.failures) std::printf("%d runs failed\n", f.failures);
    auto goal = [&](const std::vector<double>& v, double limit, const std::string& what) {
        if (v.empty() || f.failures) return goal_not_measured(what, "runs failed");
        check_goal(median(v) <= limit && *std::max_element(v.begin(), v.end()) <= limit * 1.5,
                   what + format_ms(median(v), limit));
    };
    goal(f.common_first, kFirstScreenGoal, "first screen of the list, term in most cards");
    goal(f.rare_first, kFirstScreenGoal, "first frame of the list, term in one card");
    goal(f.esc, kEscGoal, "Esc ends a running search");
    return goals_verdict();
}
