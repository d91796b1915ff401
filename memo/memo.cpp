// The memo pad: a pop-up menu whose lower part lists the memo's lines, with
// editing in the page editor, printing and the waste-paper basket.
#include "memo/memo.h"

#include <algorithm>
#include <iterator>

#include "base/errors.h"
#include "base/globals.h"
#include "base/sound.h"
#include "editor/document.h"
#include "editor/editor.h"
#include "platform/files/dos.h"
#include "platform/process/clock.h"
#include "platform/text/cp437.h"
#include "print/engine.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

enum MemoChoice { kLeave = 0, kQuit = 1, kChange = 2, kPrint = 3, kBasket = 4, kHelp = menu_help };

FileStamp memo_as_read;       // AT.NRT as the memo last read or wrote it
bool memo_read_whole = true;  // no line of it was longer than the memo keeps

// Reads the memo list from the file and notes what the file was.
void read_memo(std::vector<std::string>& memo, const std::string& file) {
    memo.assign(memo_list_lines + 1, std::string());
    int16_t has_text = 0;
    memo_read_whole = !read_lines(memo, file, has_text, errors.last_error_code, 1, memo_line_bytes).cut;
    memo_as_read = dos_file_stamp(file);
}

// Queued keys are read before what the user typed ahead, which stays.
void queue_change_key() { stuff_keys(key_pair(Key{'A', letter_scan('A')})); }

// The menu's choice after the key that ended it.
int read_choice() {
    int choice = read_menu_protocol();
    return choice == menu_leave || choice == kQuit ? kLeave : choice;
}

int edit_memo(std::vector<std::string>& memo, const std::string& file, OutputProfile& profile) {
    set_field_flag(0);
    colours_blue(1, 2);
    run_page_editor(file, " Memo aendern ", memo, 1, memo_text_lines, memo_width, 1, 2, colours.frame_attr,
                    colours.text_attr, colours.accent_attr, profile);
    restore_colours();
    // A memo left as it was is not written again; one whose save failed has
    // been told about (and its text rescued) by the editor.
    if (editor_outcome.kept_outside_change) {
        // The file stays as another program left it, and so does the menu.
        read_memo(memo, file);
    } else if (editor_outcome.changed && editor_outcome.save_error == 0) {
        stamp_and_save_memo(memo, file);
        report_file_error(file, errors.last_error_code);
    }
    memo_as_read = dos_file_stamp(file);
    return prepare_memo_lines(memo);
}

bool ask_basket() {
    play_sound(sound_error);
    colours_red(5, 2);
    int answer = 0;
    ask_two_way(2, 18, " Memo ► Papierkorb ? "_cp, "  nein !", "  ja   ► wegwerfen ◄◄  "_cp, "nj", answer,
                program.help_file, "Datenverlust");
    restore_colours();
    return answer == 2;
}

// A memo that cannot be deleted (a read-only file or directory) is told,
// and the menu goes on with the memo as it stands.
void throw_away(std::vector<std::string>& memo, const std::string& file) {
    std::vector<std::string> kept = memo;
    empty_memo(memo, file);
    if (errors.last_error_code == 0) {
        memo_as_read = FileStamp{};
        queue_change_key();
        return;
    }
    memo = kept;
    report_file_error(file, errors.last_error_code);
}

// One showing of the menu; gives the choice, 0 to leave.
int memo_pass(std::vector<std::string>& memo, const std::string& file, OutputProfile& profile, bool& edited) {
    int last = prepare_memo_lines(memo);
    colours_magenta(profile.frame_style, 2);
    // The menu and the printout show the lines without "<" and ">"; the memo
    // itself keeps them, so the start-up stamp does not take the user's text apart.
    std::vector<std::string> shown = memo;
    strip_item_marks(shown, last);
    set_menu_exit_keys(menu_module_keys());
    int col = 4, quit_no = 0;
    run_popup_menu(2, col, " Memo ", memo_menu_items(shown, last), quit_no);
    int choice = read_choice();
    // The start-up stamp is no text of the user's: a file changed from
    // outside meanwhile is not stamped over, nor one with a line longer than
    // the memo keeps, which the stamp would cut.
    if (profile.memo_mode == 0 && !edited && choice == kLeave && memo_read_whole &&
        same_file_stamp(dos_file_stamp(file), memo_as_read))
        stamp_and_save_memo(memo, file);
    switch (choice) {
    case kHelp: show_help_topic(program.help_file, profile.module_title, 0); break;
    case kChange:
        edited = true;
        if (edit_memo(memo, file, profile) == 0) choice = kLeave;
        break;
    case kPrint:
        if (last > 0) print_memo(shown, last, profile);
        break;
    case kBasket:
        if (ask_basket()) throw_away(memo, file);
        break;
    default: break;
    }
    close_menu();
    restore_colours();
    return choice;
}

}  // namespace

int prepare_memo_lines(std::vector<std::string>& memo) {
    memo.resize(memo_list_lines + 1);
    int last = 0;
    for (int i = 1; i <= memo_text_lines; ++i) {
        if (ltrim(memo[size_t(i)]).empty()) memo[size_t(i)] = " ";
        else last = i;
    }
    return last;
}

void strip_item_marks(std::vector<std::string>& memo, int last_filled) {
    for (int i = 1; i <= last_filled && size_t(i) < memo.size(); ++i) {
        std::string& line = memo[size_t(i)];
        std::erase_if(line, [](char c) { return c == '<' || c == '>'; });
    }
}

namespace {

// The memo menu's items; the memo's lines follow them, under a separator, dimmed.
constexpr MenuItem kMemoMenu[] = {
    {kQuit, 'Q', ' ', "Quit"},
    {kChange, 'A', ' ', "Aendern"},
    {kPrint, 'D', ' ', "Drucken"},
    {kBasket, 'P', ' ', "Memo ► Papierkorb"_cpv},
};
static_assert(menu_numbered(kMemoMenu));
constexpr int kFirstMemoLine = int(std::size(kMemoMenu)) + 2;

}  // namespace

std::string memo_menu_items(const std::vector<std::string>& memo, int last_filled) {
    std::vector<MenuItem> items(std::begin(kMemoMenu), std::end(kMemoMenu));
    const int lines = std::min(last_filled, int(memo.size()) - 1);
    if (lines > 0) items.push_back({int(items.size()) + 1, '-', ' ', ""});
    for (int i = 1; i <= lines; ++i) items.push_back({int(items.size()) + 1, '\x1b', 'x', ""});
    return menu_items_text(items, [&](int number) { return memo[size_t(number - kFirstMemoLine + 1)]; });
}

bool memo_stamp_lines(const std::string& date, const std::string& time) {
    auto shaped = [](const std::string& text, const char* form) {
        std::string t = rtrim(text);
        if (t.empty()) return true;
        if (t.size() != std::char_traits<char>::length(form)) return false;
        for (size_t i = 0; i < t.size(); ++i) {
            bool digit = t[i] >= '0' && t[i] <= '9';
            if (form[i] == '9' ? !digit : t[i] != form[i]) return false;
        }
        return true;
    };
    return shaped(date, "99-99-9999") && shaped(time, "99:99:99");
}

// Text found on the stamp's lines (a memo written by hand) goes after
// them, once, and what the file holds beyond line 17 or after a ^Z is
// written after that, as it was.
void stamp_and_save_memo(std::vector<std::string>& memo, const std::string& file) {
    memo.resize(memo_list_lines + 1);
    std::vector<std::string> document = memo;
    if (!memo_stamp_lines(memo[16], memo[17])) {
        document.push_back(memo[16]);
        document.push_back(memo[17]);
    }
    memo[16] = dos_date();
    memo[17] = dos_time();
    document[16] = memo[16];
    document[17] = memo[17];
    std::vector<std::string> as_stored(memo_list_lines + 1);
    DocumentTail tail;
    load_document(file, as_stored, tail, int(memo_line_bytes));
    save_document(file, document, tail);
}

void print_memo(const std::vector<std::string>& memo, int last_filled, const OutputProfile& profile) {
    std::vector<std::string> list(memo_text_lines + 1);
    german_date(dos_date(), list[0]);
    for (int i = 1; i <= memo_text_lines && size_t(i) < memo.size(); ++i) list[size_t(i)] = memo[size_t(i)];
    print_lines(list, true, 1, int16_t(last_filled), 0, profile);
}

void empty_memo(std::vector<std::string>& memo, const std::string& file) {
    memo.assign(memo_list_lines + 1, std::string());
    int16_t has_text = 0;
    write_lines(memo, file, has_text, errors.last_error_code, 1);
}

void memo_pad(const std::string& file, OutputProfile& profile) {
    std::string saved = save_screen(1, 1, 25, 80);
    std::vector<std::string> memo;
    read_memo(memo, file);
    int last = prepare_memo_lines(memo);
    if (profile.memo_mode == 0 && last == 0) {
        restore_screen(1, 1, saved);
        return;
    }
    fill_area(1, 1, 25, 80, char(177), program.mono_display ? 0x70 : 0x7B);
    if (last == 0) queue_change_key();
    bool edited = false;
    while (memo_pass(memo, file, profile, edited) != kLeave) {}
    restore_screen(1, 1, saved);
}
