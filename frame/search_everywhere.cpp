// The search over everything from inside the program (F3 or Ctrl+F on the
// bar and in the modules' menus): the term in an input box, the places in a
// pick list that fills while the user reads it, each opened in its module
// as the user would reach it, and back to the list on the same line.
#include <algorithm>

#include "base/globals.h"
#include "base/sound.h"
#include "cards/dates.h"
#include "exchange/search_all.h"
#include "frame/frame.h"
#include "memo/memo.h"
#include "notebook/notebook.h"
#include "platform/files/dos.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/menus.h"
#include "ui/message.h"
#include "ui/pick_list.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kTermWidth = 41;
constexpr int kBoxRow = 9, kBoxCol = 18;
const char kEllipsis[] = "...";

// Kept from one search to the next while the program runs.
std::string last_term;

// What one search has: the run, what it found, the list on the screen.
struct Search {
    SearchAllRun run;
    SearchAllFound found;
    PickList list;
    bool error_told = false;
    // The card lines in view, read from the card file when first shown.
    std::vector<std::pair<int32_t, SearchPlace>> card_cache;
};

// The term, or empty when the box was left with Esc or nothing was typed.
std::string ask_term() {
    std::string term = fit_width(last_term, kTermWidth);
    for (;;) {
        set_input_exit_keys(key_pair(keys::f1));
        input_box(kBoxRow, kBoxCol, " Überall suchen: "_cp, term);
        if (last_key() != keys::f1) break;
        show_help_topic(program.help_file, "Überall suchen"_cp, 0);
    }
    term = ltrim(rtrim(term));
    if (last_key().ascii == keys::esc.ascii || term.empty()) return {};
    last_term = term;
    return term;
}

void tell_nothing_found() {
    play_sound(sound_error);
    colours_red(2, 2);
    show_message_box(kBoxRow, kBoxCol + 8, "", "≡ Es wurde nichts gefunden! ≡"_cp);
    wait_key_or_timeout(1.0);  // a key shortens the wait and is kept
    close_window();
    restore_colours();
}

SearchPlace place_at(Search& s, size_t i) {
    if (i >= s.found.cards.size()) return s.found.pages[i - s.found.cards.size()];
    const int32_t card = s.found.cards[i];
    for (const auto& [n, place] : s.card_cache)
        if (n == card) return place;
    int error = 0;
    SearchPlace place = read_card_place(s.run.term, card, error);
    if (s.card_cache.size() >= 64) s.card_cache.erase(s.card_cache.begin());
    s.card_cache.emplace_back(card, place);
    return place;
}

// One slice of the search; a read error is told once and ends it.
bool fill(Search& s) {
    bool more = search_all_step(s.run, s.found);
    if (!more && s.run.error && !s.error_told) {
        s.error_told = true;
        report_file_error("C:\\" + s.run.failed_file, int16_t(s.run.error));
    }
    return more;
}

std::string count_text(size_t count, bool filling) {
    return " " + std::to_string(count) + " Treffer" + (filling ? ", sucht ... " : " ");
}

void set_up_list(Search& s, const std::string& term) {
    PickList& l = s.list;
    l.row = 2;
    l.col = 2;
    l.height = 21;
    l.width = 78;
    l.title = " Überall suchen: "_cp + term + " ";
    l.frame_attr = colours.frame_attr;
    l.text_attr = colours.text_attr;
    l.bar_attr = colours.bar_attr;
    l.mark_attr = colours.accent_attr;
    l.count = [&s] { return s.found.size(); };
    l.line = [&s](size_t i) { return search_place_line(place_at(s, i), s.run.term, size_t(s.list.width - 4)); };
    l.count_text = count_text;
}

void open_place(const SearchPlace& p) {
    switch (p.kind) {
    case SearchPlace::in_card: run_card_file_entry(p.card); break;
    case SearchPlace::in_memo: run_memo_at_search(); break;
    case SearchPlace::in_chapter: run_chapter_entry(p.chapter, p.page, p.line, p.column); break;
    }
    if (menu_depth() > 0) close_menu();
}

}  // namespace

std::string search_place_label(const SearchPlace& p) {
    switch (p.kind) {
    case SearchPlace::in_card: return "Karte " + std::to_string(p.card) + "  " + weekday_prefix(p.date) + p.date;
    case SearchPlace::in_memo: return "Memo, Zeile " + std::to_string(p.line);
    case SearchPlace::in_chapter: break;
    }
    std::string title = p.title.empty() ? "" : " \xAF" + p.title + "\xAE";  // » «
    return "Kap. " + std::to_string(p.chapter) + title + ", S. " + std::to_string(p.page) + ", Z. " +
           std::to_string(p.line);
}

PickLine search_place_line(const SearchPlace& p, const SearchTerm& term, size_t width) {
    PickLine line;
    const std::string label = search_place_label(p);
    line.text = label + "  ";
    if (p.found_at < 0 && p.kind == SearchPlace::in_card) {
        // Only the date holds the term: the mark is on the label's date.
        int length = 0, at = first_part_at(term, p.date, length);
        if (at >= 0) {
            line.mark_at = int(label.size() - p.date.size()) + at;
            line.mark_length = length;
        }
    }
    const size_t room = width > line.text.size() ? width - line.text.size() : 0;
    std::string text = p.text;
    int found = p.found_at;
    if (text.size() > room) {
        // A window of the text that shows the found part, a third of the room before it.
        size_t start = found > 0 ? size_t(found) - std::min(size_t(found), room / 3) : 0;
        std::string head = start > 0 ? kEllipsis : "";
        size_t keep = room > head.size() ? room - head.size() : 0;
        std::string tail;
        if (start + keep < text.size()) {
            tail = kEllipsis;
            keep = keep > tail.size() ? keep - tail.size() : 0;
        }
        if (found >= 0) found = found - int(start) + int(head.size());
        text = head + text.substr(start, keep) + tail;
    }
    if (found >= 0) {
        line.mark_at = int(line.text.size()) + found;
        line.mark_length = p.found_length;
    }
    line.text = (line.text + text).substr(0, width);
    return line;
}

void run_search_everywhere() {
    colours_blue(2, 2);
    const std::string term = ask_term();
    if (term.empty()) {
        restore_colours();
        return;
    }
    Search s;
    search_all_begin(s.run, term, notebook_lines_per_page());
    set_up_list(s, term);
    for (bool filling = true;;) {
        s.list.fill = filling ? std::function<bool()>([&s] { return fill(s); }) : nullptr;
        Key k = run_pick_list(s.list);
        filling = search_all_running(s.run);
        if (k == keys::none) {
            if (!s.error_told) tell_nothing_found();
            break;
        }
        if (k == keys::f1) {
            show_help_topic(program.help_file, "Überall suchen"_cp, 0);
            continue;
        }
        if (k != keys::enter) break;
        restore_colours();
        open_place(place_at(s, s.list.current));
        colours_blue(2, 2);
    }
    restore_colours();
}
