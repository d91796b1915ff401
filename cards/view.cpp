// The card view: one pass shows the card menu, reads the choice and the
// page key that ended it, runs the action and reads the current card again.
// The menu stays on the screen while an action runs over it.
#include "cards/view.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "base/globals.h"
#include "base/open_work.h"
#include "base/sound.h"
#include "cards/dates.h"
#include "cards/print.h"
#include "cards/search.h"
#include "cards/sort.h"
#include "editor/editor.h"
#include "platform/files/rescue.h"
#include "platform/process/clock.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/message.h"
#include "ui/save_failure.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kRedScheme = 4;
constexpr int kSearchWidth = 41;
const char kDateMask[] = "@@.@@.@@@@ ";
const char kNewCardTitle[] = "Neuer Gedankenbox";

// The card menu: the card's header and lines (Esc as their key) show the
// current card; their texts come with each showing.
constexpr MenuItem kCardMenu[] = {
    {card_item::new_card, 'N', ' ', "Neuen Gedankenbox schreiben"},
    {card_item::search_term, 'S', ' ', ""},
    {3, '-', ' ', ""},
    {card_item::header, '\x1b', ' ', ""},
    {card_item::first_line, '\x1b', 'x', ""},
    {card_item::first_line + 1, '\x1b', 'x', ""},
    {card_item::first_line + 2, '\x1b', 'x', ""},
    {card_item::first_line + 3, '\x1b', 'x', ""},
    {9, '-', ' ', ""},
    {card_item::forwards, 'V', ' ', "Vorwärts  suchen"_cpv},
    {card_item::backwards, 'R', ' ', "Rückwärts suchen"_cpv},
    {card_item::print, 'd', ' ', "Zettel drucken"},
    {card_item::edit, 'a', ' ', "Zettel aendern"},
    {card_item::date, 't', ' ', "Datum  aendern"},
    {card_item::sort, 'u', ' ', "Zettel nach Datum neu sortieren"},
    {card_item::quit, 'Q', ' ', "Quit"},
};
static_assert(menu_numbered(kCardMenu));

bool is_blank_text(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The view's own windows take its scheme and style with shadow 2.
void view_colours(CardView& v) {
    int scheme = v.view_scheme, style = v.view_style, shadow = 2;
    set_colour_scheme(scheme, style, shadow);
}

// The menu protocol's keys and the page keys.
std::string menu_exit_keys() {
    return menu_module_keys() + key_pair(keys::pgup) + key_pair(keys::pgdn) + key_pair(keys::ctrl_pgup) +
           key_pair(keys::ctrl_pgdn) + key_pair(keys::del);
}

std::string today_title() {
    std::string date;
    german_date(dos_date(), date);
    return " " + weekday_name() + ", " + date + " ";
}

std::vector<std::string> editor_lines(const Card& card) {
    std::vector<std::string> lines(card_line_count + 1);
    for (int k = 0; k < card_line_count; ++k) lines[size_t(k + 1)] = card.text_lines[size_t(k)];
    return lines;
}

void take_editor_lines(Card& card, const std::vector<std::string>& lines) {
    for (int k = 0; k < card_line_count; ++k)
        card.text_lines[size_t(k)] = size_t(k + 1) < lines.size() ? lines[size_t(k + 1)] : std::string();
}

// The card as a rescue file holds it: the date, then its lines.
std::string card_rescue_bytes(const CardView& v) {
    std::vector<std::string> lines = editor_lines(v.store.card);
    lines[0] = v.store.card.date;
    return rtrim(lines[0]) + "\r\n" + editor_rescue_bytes(lines);
}

// The card's failed save for the save rule: the box names the card file,
// the rescue file the card.
FailedSave card_save(const CardView& v, int16_t err) {
    return {v.store.card_file_name, err, "KARTE-" + std::to_string(v.store.state.current_card),
            [&v] { return card_rescue_bytes(v); }};
}

// The card's text into a rescue file; its host path, empty when that failed too.
std::string rescue_card(const CardView& v) {
    FailedSave save = card_save(v, 0);
    std::string path;
    rescue_write(save.rescue_name, save.bytes(), path);
    return path;
}

// How leaving the editor with a card ended: the card written; back into
// the editor with it (a first failure, or the user goes on editing); or not
// in the file (rescued or given up).
enum class CardSave { written, edit_again, not_written };

// Another program changed the card file while the view held it: nothing is
// written, the card goes to a rescue file that a box names, and the view
// goes on with the file as it is now.
CardSave keep_card_beside(CardView& v) {
    play_sound(sound_error);
    std::string path;
    SaveVerdict verdict = rescue_or_ask(card_save(v, 0), path);
    if (verdict == SaveVerdict::stay) return CardSave::edit_again;
    if (verdict == SaveVerdict::rescued) report_changed_file(v.store.card_file_name, path);
    reopen_card_file(v.store);
    if (errors.last_error_code == 0) read_card(v.store);
    return CardSave::not_written;
}

// Writes the edited card; a failed write follows the save rule
// (ui/save_failure.h), and a card that did not go into the file ends the
// view, as any card file failure does.
CardSave save_card(CardView& v, SaveFailures& failures) {
    if (card_file_changed(v.store)) return keep_card_beside(v);
    int err = write_card_record(v.store);
    if (err == 0) return CardSave::written;
    play_sound(sound_error);
    std::string path;
    if (after_failed_save(failures, card_save(v, int16_t(err)), path) == SaveVerdict::stay) return CardSave::edit_again;
    describe_error(errors.last_error_code, err);
    return CardSave::not_written;
}

bool is_blank_card(const Card& card) {
    return std::all_of(card.text_lines.begin(), card.text_lines.end(), is_blank_text);
}

// The program has to end while a card is in the editor: the card is
// written as leaving the editor would write it (a new card only with text).
std::string close_card_editor(CardView& v, const std::vector<std::string>& lines) {
    take_editor_lines(v.store.card, lines);
    bool is_new = v.store.state.current_card > v.store.card_count;
    if (is_new && is_blank_card(v.store.card)) return {};
    const std::string card = v.store.card_file_name + " (Karte " + std::to_string(v.store.state.current_card) + ")";
    if (card_file_changed(v.store)) return rescued_or_lost(card, rescue_card(v));  // nobody can answer now
    write_card(v.store);
    return errors.last_error_code ? rescued_or_lost(card, rescue_card(v)) : std::string();
}

// A card in the editor as a crash writer sees it.
struct CardAsTyped {
    const std::string* date;
    const std::vector<std::string>* lines;  // the editor's document
};

// The date line, then the lines as rescue_card writes them.
bool write_card_on_crash(const void* work, int fd) {
    const CardAsTyped& card = *static_cast<const CardAsTyped*>(work);
    if (fd < 0) return editor_crash_changed(*card.lines);
    return crash_write_line(fd, *card.date) && editor_crash_write(*card.lines, fd);
}

// The page editor on the card's four lines; the key that ended it is last_key().
void edit_card_lines(CardView& v, const std::string& title, int frame_style) {
    std::vector<std::string> lines = editor_lines(v.store.card);
    view_colours(v);
    {
        // The open card: the editor's guard, made later, puts its page into
        // lines first; after a crash the editor's lines are written as they stand.
        CardAsTyped as_typed{&v.store.card.date, &lines};
        const std::string number = std::to_string(v.store.state.current_card);
        OpenWorkGuard open_card([&] { return close_card_editor(v, lines); }, "KARTE-" + number,
                                v.store.card_file_name + " (Karte " + number + ")",
                                CrashWriter{write_card_on_crash, &as_typed});
        run_page_editor("", title, lines, 1, card_line_count, card_line_size, frame_style, 2, colours.frame_attr,
                        colours.text_attr, colours.accent_attr, *v.profile);
    }
    restore_colours();
    take_editor_lines(v.store.card, lines);
}

// A card file failure already reported ends the view at the end of the pass.
bool store_failed(CardView& v) {
    if (errors.last_error_code == 0) return false;
    v.failed = true;
    v.action = {};
    return true;
}

void new_cards(CardView& v) {
    for (;;) {
        int32_t previous = v.store.state.current_card;
        v.store.state.current_card = v.store.card_count + 1;
        v.store.card.date = kNewCardTitle;
        v.store.card.text_lines = {};
        SaveFailures failures;
        CardSave saved = CardSave::edit_again;
        bool changed = false;
        while (saved == CardSave::edit_again) {
            edit_card_lines(v, kNewCardTitle, v.view_scheme);
            changed = !is_blank_card(v.store.card);
            if (!changed) break;
            saved = save_card(v, failures);
        }
        if (saved == CardSave::not_written) {
            v.store.state.current_card = previous;
            if (errors.last_error_code == 0) read_card(v.store);
            store_failed(v);
            return;
        }
        if (changed) v.store.card_count = v.store.state.current_card;
        else v.store.state.current_card = previous;
        if (last_key() != keys::pgdn) break;
    }
    handle_card_keys(v, last_key());
}

void edit_card(CardView& v) {
    const std::string title = weekday_prefix(v.store.card.date) + v.store.card.date;
    SaveFailures failures;
    CardSave saved = CardSave::edit_again;
    while (saved == CardSave::edit_again) {
        edit_card_lines(v, title, v.view_style);
        saved = save_card(v, failures);
    }
    if (saved == CardSave::not_written) {
        store_failed(v);
        return;
    }
    handle_card_keys(v, last_key());
}

// The date field over the card's header; gives the date typed.
std::string edit_card_date(CardView& v) {
    std::string input = fit_width(v.store.card.date, sizeof kDateMask - 1);
    view_colours(v);
    // The cursor on the first digit, in overwrite mode: inserting would push
    // the day into the month and the month into the year, and a date is
    // stored unchecked.
    stuff_keys(key_pair(keys::home) + key_pair(keys::ins));
    int col = v.view_col + 2 + int(weekday_prefix(v.store.card.date).size());
    edit_field(v.view_row + 4, col, kDateMask, input, colours.text_attr);
    restore_colours();
    return fit_width(input, card_date_size);
}

void change_card_date(CardView& v) {
    const std::string old_date = v.store.card.date;
    SaveFailures failures;
    CardSave saved = CardSave::edit_again;
    while (saved == CardSave::edit_again) {
        std::string typed = edit_card_date(v);
        errors.last_error_code = 0;
        if (last_key() == keys::esc || typed == old_date) break;
        v.store.card.date = typed;
        saved = save_card(v, failures);
    }
    if (store_failed(v) || saved == CardSave::not_written) return;
    handle_card_keys(v, last_key());
}

// Progress of the sort in its window: the cards written so far.
int progress_width = 0;
void show_sort_progress(int32_t done, int32_t) {
    std::string n = number_text(done);
    if (int(n.size()) < progress_width) n.insert(0, size_t(progress_width) - n.size(), ' ');
    window_print(2, 15, n);
    screen_flush();
}

// The sort or a deletion found the card file changed from outside: told, and
// the view reads the file as it is now.
void sort_found_a_changed_file(CardView& v) {
    play_sound(sound_error);
    report_changed_file(v.store.card_file_name, "");
    reopen_card_file(v.store);
    if (errors.last_error_code == 0) read_card(v.store);
    store_failed(v);
}

void sort_cards_by_date(CardView& v) {
    if (v.store.card_count < 2) return;
    if (card_file_changed(v.store)) {
        sort_found_a_changed_file(v);
        return;
    }
    view_colours(v);
    open_window(v.view_row + 4, v.view_col + 16, 5, 26, colours.frame_attr, colours.window_style,
                colours.window_shadow);
    window_colour(colours.accent_attr);
    window_print(2, 4, "Bearbeite:");
    progress_width = int(number_text(v.store.card_count).size());
    show_sort_progress(0, v.store.card_count);
    int err = sort_card_file(v.store.records.file, v.store.card_file_name, v.store.card_count, show_sort_progress);
    restore_colours();
    close_window();
    if (err == dos_error::changed_outside) {
        sort_found_a_changed_file(v);
        return;
    }
    if (err) {
        report_card_file_error(v.store, err);
        store_failed(v);
        return;
    }
    // The file now open still holds the old order.
    reopen_card_file(v.store);
    store_failed(v);
}

// The "ACHTUNG" question before a card goes; true only for the second answer.
bool confirm_card_loss() {
    play_sound(sound_error);
    colours_red(6, 2);
    int answer = 0;
    ask_two_way(6, 24, "ACHTUNG", "Zettel nicht löschen"_cp, "Zettel löschen (Textverlust)"_cp, "nl", answer,
                program.help_file, "Datenverlust");
    restore_colours();
    return answer == 2;
}

// A failure that left the card file as it was: told, and the view goes on.
void report_untouched(CardView& v, int err) {
    report_card_file_error(v.store, err);
    errors.last_error_code = 0;
}

// Card numbers after card n has gone: the ones behind it move up by one.
int32_t number_after_deletion(int32_t number, int32_t deleted) {
    if (number == deleted) return 0;
    return number > deleted ? number - 1 : number;
}

// Removes the current card: the card file is replaced by a complete new one
// without it. The view then shows the card that followed it, or the one
// before when it was the last.
void delete_current_card(CardView& v) {
    CardStore& s = v.store;
    const int32_t n = s.state.current_card, count = s.card_count;
    if (n < 1 || n > count) return;  // an empty file shows card 1 of 0
    if (!confirm_card_loss()) return;
    // The card shown may no longer be the one at its place in a file another program changed.
    if (card_file_changed(s)) return sort_found_a_changed_file(v);
    int err = delete_card_record(s.records.file, s.card_file_name, count, n);
    if (err == dos_error::changed_outside) return sort_found_a_changed_file(v);
    if (err) return report_untouched(v, err);
    // The file now open is the old one.
    reopen_card_file(s);
    if (store_failed(v)) return;
    s.state.current_card = std::max(1, std::min(n, count - 1));
    s.state.last_found = number_after_deletion(s.state.last_found, n);
}

void enter_search_term(CardView& v) {
    CardViewState& s = v.store.state;
    s.last_found = 0;
    const std::string old_term = s.search_term;
    for (;;) {
        s.search_term = fit_width(s.search_term, kSearchWidth);
        set_input_exit_keys(key_pair(keys::f1) + key_pair(keys::f2) + key_pair(keys::pgup) + key_pair(keys::pgdn) +
                            key_pair(keys::ctrl_pgup) + key_pair(keys::ctrl_pgdn));
        view_colours(v);
        input_box(v.view_row + 4, v.view_col + 2, " Suchbegriff eingeben ", s.search_term);
        restore_colours();
        s.search_term = ltrim(rtrim(s.search_term));
        if (last_key() != keys::f1) break;
        show_help_topic(program.help_file, "Suchen im Gedankenbox", 0);
    }
    if (last_key() == keys::esc || s.search_term.empty()) s.search_term = old_term;
    else s.last_item = card_item::forwards;
    handle_card_keys(v, last_key());
}

void tell_nothing_found(CardView& v) {
    play_sound(sound_error);
    int scheme = kRedScheme, style = v.view_style, shadow = 2;
    set_colour_scheme(scheme, style, shadow);
    show_message_box(v.view_row + 4, v.view_col + 12, "", "≡ Es wurde nichts gefunden! ≡"_cp);
    wait_key_or_timeout(1.0);  // a key shortens the wait and is kept
    close_window();
    restore_colours();
}

void search_cards(CardView& v, int direction) {
    CardViewState& s = v.store.state;
    if (s.search_term.empty()) {
        s.last_item = card_item::search_term;
        return;
    }
    view_colours(v);
    show_message_box(v.view_row + 4, v.view_col + 15, " Es wird gesucht ", "≡... Bitte warten ...≡"_cp);
    restore_colours();
    screen_flush();
    int32_t found = 0;
    int err = search_card_file(v.store.records.file, prepare_search_term(s.search_term), s.current_card, direction,
                               v.store.card_count, found);
    close_window();
    if (err) {
        report_card_file_error(v.store, err);
        store_failed(v);
        return;
    }
    if (found == 0) {
        tell_nothing_found(v);
        s.last_item = direction > 0 ? card_item::backwards : card_item::forwards;
        return;
    }
    play_sound(sound_click);
    play_sound(sound_click);
    s.last_found = s.current_card = found;
}

void print_current_card(CardView& v) {
    if (!print_card(v.store, *v.profile)) store_failed(v);
}

void run_card_item(CardView& v, int item) {
    switch (item) {
    case card_item::new_card:
        if (card_view_may_write(v)) new_cards(v);
        break;
    case card_item::search_term: enter_search_term(v); break;
    case card_item::forwards: search_cards(v, 1); break;
    case card_item::backwards: search_cards(v, -1); break;
    case card_item::print: print_current_card(v); break;
    case card_item::header:
    case card_item::edit:
        if (card_view_may_write(v)) edit_card(v);
        break;
    case card_item::date:
        if (card_view_may_write(v)) change_card_date(v);
        break;
    case card_item::sort:
        if (card_view_may_write(v)) sort_cards_by_date(v);
        break;
    default: break;
    }
}

void dispatch(CardView& v) {
    switch (v.action.kind) {
    case CardAction::help: show_help_topic(program.help_file, "Gedankenbox", 0); break;
    case CardAction::item: run_card_item(v, v.action.number); break;
    case CardAction::delete_card:
        if (card_view_may_write(v)) delete_current_card(v);
        break;
    case CardAction::none:
    case CardAction::page: break;
    }
}

// The bar opens on the remembered item; never on a direction that cannot move.
void preselect_remembered_item(CardView& v) {
    int16_t& item = v.store.state.last_item;
    if (item == card_item::backwards && v.store.state.current_card == 1) item = card_item::forwards;
    if (item == card_item::forwards && v.store.state.current_card == v.store.card_count) item = card_item::backwards;
    preselect_menu_item(item > 3 ? 6 : 0, item);
}

// The action of the menu after the key that ended it.
// F2 has been passed on to the menu bar by the protocol reader.
CardAction read_menu_action(CardView& v) {
    int item = menu_choice == card_item::header ? card_item::edit : menu_choice;
    if (item != card_item::quit) v.store.state.last_item = int16_t(item);
    int choice = read_menu_protocol();
    if (choice == menu_help) return {CardAction::help};
    if (choice == menu_leave || item == card_item::quit) return {};
    return {CardAction::item, item};
}

void show_card_menu(CardView& v) {
    preselect_remembered_item(v);
    std::string items = card_menu_items(v);
    set_menu_exit_keys(menu_exit_keys());
    if (v.menu_shown) close_menu();
    int col = v.view_col, quit_no = 0;
    run_popup_menu(v.view_row, col, today_title(), items, quit_no);
    v.menu_shown = true;
}

void card_view_pass(CardView& v) {
    {
        // The wheel leafs through the cards while the card menu waits.
        WheelScope wheel(keys::pgup, keys::pgdn, 1);
        show_card_menu(v);
        play_sound(sound_click);
        v.action = read_menu_action(v);
    }
    // Del on any item of the card menu.
    if (last_key() == keys::del) v.action = {CardAction::delete_card};
    if (last_key() != keys::f2) handle_card_keys(v, last_key());
    dispatch(v);
    if (!v.failed && errors.last_error_code == 0) {
        read_card(v.store);
        store_failed(v);
    }
}

}  // namespace

bool card_view_may_write(CardView& v) {
    if (card_store_writable(v.store)) return true;
    report_card_file_error(v.store, dos_error::access_denied);
    errors.last_error_code = 0;  // told; the view goes on with the cards as they are
    return false;
}

std::string card_header(const std::string& date, int32_t card, int32_t count) {
    return fit_width(weekday_prefix(date) + date + "   (" + std::to_string(card) + "/" + std::to_string(count) + ")",
                     card_line_size);
}

std::string card_shown_text(const std::string& text) {
    if (text.empty()) return "  ";
    std::string shown = text;
    for (char& c : shown) {
        if (c == '<') c = char(174);       // «
        else if (c == '>') c = char(175);  // »
    }
    return shown;
}

std::string card_menu_items(const CardView& v) {
    const CardStore& s = v.store;
    auto text_of = [&](int number) {
        // A longer term (a state file written elsewhere) would widen the menu and
        // move the card header away from where the date field opens.
        if (number == card_item::search_term)
            return "Suchbegriff: " + card_shown_text(s.state.search_term.substr(0, kSearchWidth));
        if (number == card_item::header)
            return card_shown_text(card_header(s.card.date, s.state.current_card, s.card_count));
        return card_shown_text(s.card.text_lines[size_t(number - card_item::first_line)]);
    };
    return menu_items_text(kCardMenu, text_of);
}

void handle_card_keys(CardView& v, Key key) {
    int32_t& n = v.store.state.current_card;
    if (key == keys::pgup) {
        n = std::max(n - 1, 1);
        v.action = {CardAction::page};
    } else if (key == keys::pgdn) {
        ++n;
        if (n > v.store.card_count && n > 1) --n;
        v.action = {CardAction::page};
    } else if (key == keys::ctrl_pgup) {
        n = 1;
        v.action = {CardAction::page};
        v.store.state.last_item = card_item::forwards;
    } else if (key == keys::ctrl_pgdn) {
        n = v.store.card_count;
        v.action = {CardAction::page};
        v.store.state.last_item = card_item::backwards;
    } else if (key == keys::f2) {
        // The menu bar takes a typed "<" as F2.
        stuff_keys(key_pair(Key{'<', 0}));
        v.action = {};
    }
}

void card_view(OutputProfile& profile, int32_t start_card) {
    CardView v;
    v.profile = &profile;
    v.view_row = profile.view_row;
    v.view_col = profile.view_col;
    v.view_scheme = profile.view_scheme;
    v.view_style = profile.view_style;
    set_field_flag(0);
    open_card_store(v.store, program.home_dir);
    if (errors.last_error_code) {
        abandon_card_store(v.store);
        return;
    }
    if (start_card >= 1 && start_card <= v.store.card_count) {
        v.store.state.current_card = start_card;
        read_card(v.store);
    }
    do {
        card_view_pass(v);
    } while (!v.failed && v.action.kind != CardAction::none);
    if (v.failed) abandon_card_store(v.store);
    else close_card_store(v.store);
    if (v.menu_shown) close_menu();
}
