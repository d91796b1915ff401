// The pop-up menu routines every module asks its questions with: aiming the
// pointer at a menu's Quit item, notices shown as menus that can only be
// left, two-answer questions and the help viewer.
#include "ui/menus.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "base/globals.h"
#include "platform/terminal/keys.h"
#include "ui/lines.h"
#include "ui/toolkit/toolkit.h"

namespace {

// Turns item tables into the toolkit's items text, shows the menus and reduces the way each one
// ended to a number. Every row begins with "<", so counting that character gives the row numbers
// used to aim the pointer. ask_menu makes one showing in a fixed order: pointer and exit keys set,
// menu run, mouse release awaited, outcome read, menu closed. ask_two_way repeats it after help.
// The search request outlives the menu in a flag until take_search_request collects it.
constexpr size_t kMaxTextLines = 18;
constexpr int kKeyBufferSize = 15;

std::string key_list(std::initializer_list<Key> list) {
    std::string pairs;
    for (Key k : list) pairs += key_pair(k);
    return pairs;
}

std::vector<std::string> text_lines(const std::string& text) { return notice_lines(text, kMaxTextLines); }

}  // namespace

void prepare_menu_mouse(int row, int col, const std::string& items, int& quit_no) {
    // Matches only a selectable Quit with a capital Q. Counting "<" up to and including the match
    // gives its row, separators included: in "<A > Add <- ><Q > Quit " that is 3.
    size_t quit = items.find("<Q >");
    quit_no = quit == std::string::npos ? 0 : int(std::count(items.begin(), items.begin() + long(quit) + 1, '<'));
    int count = int(std::count(items.begin(), items.end(), '<'));
    int q = quit_no == 0 ? 1 : quit_no;
    // The one-cell limit puts the pointer on the target row; the second call then opens the range
    // to all rows. Swapped, the pointer would stay confined to that one cell.
    mouse_limit(row + q, col + 1, 1, 1);
    mouse_limit(row + 1, col + 1, count, 1);
}

std::string menu_item_text(const std::string& text) {
    std::string shown = text;
    std::erase_if(shown, [](char c) { return c == '<' || c == '>'; });
    return shown;
}

std::string menu_protocol_keys() { return key_list({keys::f1, keys::f2, keys::left, keys::right}); }

namespace {
bool search_requested = false;  // a module's menu was left with F3 or Ctrl+F
}

std::string menu_module_keys() { return menu_protocol_keys() + key_list({keys::f3, Key{search_key_ctrl.ascii, 0}}); }

// Reading clears the request, so one search key press starts one search.
bool take_search_request() {
    bool asked = search_requested;
    search_requested = false;
    return asked;
}

int read_menu_protocol() {
    Key k = last_key();
    if (k == keys::f1) return menu_help;
    if (k == keys::f2) {
        // The menu bar reads a typed "<" as F2, so F2 passes through to it.
        stuff_keys(key_pair(Key{'<', 0}));
        return menu_leave;
    }
    // Ctrl+F is compared by its ascii part alone, so the second part of the key does not matter.
    if (k == keys::f3 || k.ascii == search_key_ctrl.ascii) {
        search_requested = true;
        return menu_leave;
    }
    if (k.ascii == keys::esc.ascii || k == keys::left || k == keys::right) return menu_leave;
    return menu_choice;
}

int ask_menu(int row, int col, const std::string& title, const std::string& items, const std::string& help_file,
             const std::string& topic) {
    int quit_no = 0;
    prepare_menu_mouse(row, col, items, quit_no);
    set_menu_exit_keys(menu_protocol_keys());
    popup_menu(row, col, title, items);
    wait_mouse_release();
    int choice = read_menu_protocol();
    if (choice == menu_help) show_help_topic(help_file, topic, 0);
    // Callers of ask_menu see leaving as 0, not as menu_leave, while menu_help passes through
    // unchanged.
    if (choice == menu_leave) choice = 0;
    pause_seconds(program.pause_unit, PauseEnd::typed_key);
    close_menu();
    return choice;
}

// Sets no exit keys; the caller must do so beforehand.
void run_popup_menu(int row, int& col, const std::string& title, const std::string& items, int& quit_no) {
    prepare_menu_mouse(row, col, items, quit_no);
    popup_menu(row, col, title, items);
    wait_mouse_release();
}

void preselect_menu_item(int current, int target) {
    if (target <= current + 1) return;
    // Steps count from current + 1: current 0 and target 4 queue three Downs. At most 15 are
    // queued, so a farther target is only approached.
    int steps = std::min(target - current - 1, kKeyBufferSize);
    std::string downs;
    for (int i = 0; i < steps; ++i) downs += key_pair(keys::down);
    stuff_keys(downs);
}

namespace {

// A notice: Quit, a separator, then its lines dimmed (their texts come from the notice).
constexpr MenuItem kNoticeHead[] = {{1, 'Q', ' ', " Quit "}, {2, '-', ' ', ""}};
static_assert(menu_numbered(kNoticeHead));

// A question of two answers around a separator; the hot keys come with each question.
enum TwoWayItem { kFirstAnswer = 1, kSecondAnswer = 3 };
constexpr MenuItem kTwoWay[] = {{kFirstAnswer, ' ', ' ', ""}, {2, '-', ' ', ""}, {kSecondAnswer, ' ', ' ', ""}};
static_assert(menu_numbered(kTwoWay));

}  // namespace

std::string text_menu_items(const std::string& text) {
    std::vector<std::string> lines = text_lines(text);
    std::vector<MenuItem> items(std::begin(kNoticeHead), std::end(kNoticeHead));
    for (size_t i = 0; i < lines.size(); ++i) items.push_back({int(items.size()) + 1, ' ', 'x', ""});
    // Two head rows make this 3, so item 3 shows lines[0]. The callback never sees the head rows,
    // as Quit has its own text and separators are not asked.
    const int first_line = int(std::size(kNoticeHead)) + 1;
    return menu_items_text(items, [&](int number) {
        std::string line = lines[size_t(number - first_line)];
        // A "<" would start an item of its own and garble the notice.
        std::replace(line.begin(), line.end(), '<', char(174));  // "«"
        return " " + line + " ";
    });
}

// Keys "wv" give "<w > first <- ><v > second "; a missing key leaves a blank hot key.
std::string two_way_items(const std::string& first, const std::string& second, const std::string& keys) {
    std::array<MenuItem, std::size(kTwoWay)> items = std::to_array(kTwoWay);
    if (!keys.empty()) items[0].hot_key = keys[0];
    if (keys.size() > 1) items[2].hot_key = keys[1];
    return menu_items_text(items, [&](int number) { return " " + (number == kFirstAnswer ? first : second) + " "; });
}

void show_text_menu(int row, int col, const std::string& title, const std::string& text) {
    std::string items = text_menu_items(text);
    set_menu_exit_keys(key_list({keys::f1, keys::f2, keys::f10, keys::left, keys::right, Key{' ', 0}}));
    // Only Quit can be chosen here, so the pointer is held on its row.
    mouse_limit(row + 1, col + 1, 1, 1);
    popup_menu(row, col, title, items);
    wait_mouse_release();
    close_menu();
}

void ask_two_way(int row, int col, const std::string& title, const std::string& first, const std::string& second,
                 const std::string& keys, int& answer, const std::string& help_file, const std::string& topic) {
    std::string items = two_way_items(first, second, keys);
    int choice = 0;
    do {
        choice = ask_menu(row, col, title, items, help_file, topic);
        // Help yields answer 0 for that round, and the next showing overwrites it.
        answer = choice == kFirstAnswer ? 1 : choice == kSecondAnswer ? 2 : 0;
    } while (choice == menu_help);
}

void show_help_topic(const std::string& help_file, const std::string& topic, int x) {
    // Lifts the menu's pointer limit, which is not restored here; a menu shown again must set it
    // anew, as ask_menu does.
    mouse_full_range();
    show_help(help_file, topic, x);
    wait_mouse_release();
}

std::string menu_items_text(std::span<const MenuItem> items, const std::function<std::string(int)>& text_of) {
    std::string text;
    for (const MenuItem& item : items) {
        text += std::string("<") + item.hot_key + item.flag + ">";
        // A row's own text takes precedence over text_of.
        if (!item.text.empty()) text += item.text;
        else if (item.hot_key != '-' && text_of) text += text_of(item.number);
    }
    return text;
}
