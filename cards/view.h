// The card view: the card menu with the current card, the page keys, the
// search, and the actions that write, date, sort and print cards.
#pragma once

#include <cstdint>
#include <string>

#include "cards/store.h"
#include "platform/terminal/keys.h"
#include "print/profile.h"

// What one pass of the card view does once its menu has ended: an item of
// the card menu, its help, deleting the card, or nothing more after a page
// key moved to another card. none leaves the view.
struct CardAction {
    enum Kind { none, item, help, delete_card, page };
    Kind kind = none;
    int number = 0;  // for item: its number in the card menu (card_item)
};

// The state of a running card view.
struct CardView {
    CardStore store;
    OutputProfile* profile = nullptr;
    bool menu_shown = false;              // a card menu is on the screen
    CardAction action;                    // of this pass
    bool failed = false;                  // a card file error ends the view without saving its state
    int view_row = 4, view_col = 12;      // where the card menu opens
    int view_scheme = 1, view_style = 2;  // look of the view's own windows
};

// Item numbers of the card menu (GEDANKEN.INI keeps the last one chosen);
// the menu's table in cards/view.cpp lists them with their keys and texts.
namespace card_item {
inline constexpr int new_card = 1, search_term = 2, header = 4, first_line = 5, forwards = 10, backwards = 11,
                     print = 12, edit = 13, date = 14, sort = 15, quit = 16;
}

// Before any action that writes the card file (a new card, editing, the
// date, the sort, deleting): a card file that may not be written gives the
// error sound and the 75 box at once, and false; the view goes on.
bool card_view_may_write(CardView& v);

// Runs the card view with the card file's profile until the user leaves;
// a start card in the file is shown first instead of the remembered one.
void card_view(OutputProfile& profile, int32_t start_card = 0);

// "Mo: 24.05.1993   (3/17)" padded to 54 characters.
std::string card_header(const std::string& date, int32_t card, int32_t count);
// A line as the menu shows it: "<" and ">" as « and », an empty line as two blanks.
std::string card_shown_text(const std::string& text);
// The card menu's item string for the view's current card and term.
std::string card_menu_items(const CardView& v);
// The page keys: only extended keys move, ordinary characters never do.
void handle_card_keys(CardView& v, Key key);
