// The pop-up menu routines every module asks its questions with.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keys.h"

// --- menus built from a table ----------------------------------------------------
// A menu's items written once: the number menu_choice gives for the item
// (its place in the menu, which files such as GEDANKEN.INI may store), its
// hot key and its text. A new item is one more row of its menu's table; a
// constant table is checked when compiled: static_assert(menu_numbered(table)).
struct MenuItem {
    int number;             // 1, 2, 3, ... in the order of the table
    char hot_key;           // the key that chooses it; '-' a separator line
    char flag = ' ';        // ' ' selectable, 'x' a dimmed line
    std::string_view text;  // CP437 ("..."_cpv); empty: the menu's text_of gives it (separators have none)
};
// True when the numbers count 1, 2, 3, ... in the order of the rows.
constexpr bool menu_numbered(std::span<const MenuItem> items) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].number != int(i) + 1) return false;
    return true;
}
// The toolkit's items text: "<", hot key, flag, ">", text for each row. An
// item without text takes text_of(number).
std::string menu_items_text(std::span<const MenuItem> items,
                            const std::function<std::string(int number)>& text_of = nullptr);

void prepare_menu_mouse(int row, int col, const std::string& items, int& quit_no);

// --- the menu protocol ---------------------------------------------------------
// Every module's menu (memo, chapters, the card file, backup, the launcher's
// question) follows one protocol besides Enter and its hot keys: F1 asks for
// help, F2 leaves and is passed on to the main menu bar, Left, Right and Esc
// leave. The caller sets menu_protocol_keys() as the menu's exit keys, shows
// the menu and reads the outcome with read_menu_protocol().

inline constexpr int menu_help = 59;   // F1: the caller shows its help topic and the menu again
inline constexpr int menu_leave = -1;  // F2, Left, Right or Esc: back to where the menu was called from

// F1, F2, Left and Right as an exit-key list.
std::string menu_protocol_keys();
// The keys of a module's own menu (the card file, the memo, the chapters,
// the backup): the protocol's, and F3 or Ctrl+F, which leave the module for
// the search over everything; the main loop comes back into the module
// afterwards (take_search_request).
std::string menu_module_keys();
// True once after a module's menu was left with F3 or Ctrl+F.
bool take_search_request();
// Ctrl+F as the terminal sends it, and as a key list names it.
inline constexpr Key search_key_ctrl{6, 33};
// After the menu has ended: menu_help, menu_leave, or the item chosen
// (menu_choice). For F2 a "<" is queued, which the main menu bar reads as F2.
int read_menu_protocol();
// One showing of a menu under the protocol: the pointer aimed at its Quit
// item (else the first), the menu, help on F1 (the topic of help_file), a
// short pause and the menu closed. Gives the item chosen, 0 for none,
// menu_help after help.
int ask_menu(int row, int col, const std::string& title, const std::string& items, const std::string& help_file,
             const std::string& topic);
// Shows a menu and leaves it open; the caller reads menu_choice and
// last_key_code and closes it with close_menu.
void run_popup_menu(int row, int& col, const std::string& title, const std::string& items, int& quit_no);
void preselect_menu_item(int current, int target);
// Text split at "≡" under a Quit item; returns when the user leaves it.
void show_text_menu(int row, int col, const std::string& title, const std::string& text);
// answer = 1 first, 2 second, 0 none; keys holds the two hot keys.
void ask_two_way(int row, int col, const std::string& title, const std::string& first, const std::string& second,
                 const std::string& keys, int& answer, const std::string& help_file, const std::string& topic);
// A text as an item shows it: without "<" and ">", which would start items
// of their own and take the menu apart.
std::string menu_item_text(const std::string& text);
// The items text of show_text_menu and of ask_two_way.
std::string text_menu_items(const std::string& text);
std::string two_way_items(const std::string& first, const std::string& second, const std::string& keys);
void show_help_topic(const std::string& help_file, const std::string& topic, int x);
