// Printing a card with its continuation cards through the print engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/store.h"
#include "print/profile.h"

// At most this many cards make one printout.
inline constexpr int card_print_max_cards = 10;

// "Mo: 24.05.1993 (3/17)".
std::string card_title_line(const std::string& date, int32_t card, int32_t count);
// The record is continued on the next card (CardRecordView::continued).
bool has_continuation_mark(const char* record);
// The print list: the title line, then four lines of the current card and of
// each continuation card. Reads those cards through the store and puts the
// current card back; an error is in errors.last_error_code.
std::vector<std::string> collect_card_print_list(CardStore& store);
// The print action of the card menu. False when a read error ends the view.
bool print_card(CardStore& store, const OutputProfile& profile);
