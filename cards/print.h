// Printing a card with its continuation cards through the print engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/record.h"
#include "cards/store.h"
#include "print/profile.h"

// At most this many cards make one printout.
inline constexpr int card_print_max_cards = 10;

// "Mo: 24.05.1993 (3/17)".
std::string card_title_line(const std::string& date, int32_t card, int32_t count);
// " (3/17)", the card's place after the date of its title line, at p (at
// most card_number_mark_room bytes); the end of what was written.
inline constexpr size_t card_number_mark_room = 26;
char* put_card_number_mark(char* p, int32_t card, int32_t count);

// The cards a printout of card first takes: it and each card that the one
// before continues, at most card_print_max_cards and none past count.
// record_of(n) gives card n's record, nullptr for a read error, which ends
// the walk before that card; each(n, record, lines) sees every card with
// its lines measured. The result is the last card seen.
template <class RecordOf, class Each>
int32_t walk_card_chain(int32_t first, int32_t count, RecordOf&& record_of, Each&& each) {
    for (int32_t n = first;; ++n) {
        const char* record = record_of(n);
        if (!record) return n - 1;
        const CardLines lines = CardRecordView{record}.lines();
        each(n, record, lines);
        if (!lines.continued || n - first + 1 >= card_print_max_cards || n >= count) return n;
    }
}
// The record is continued on the next card (CardRecordView::continued).
bool has_continuation_mark(const char* record);
// The print list: the title line, then four lines of the current card and of
// each continuation card. Reads those cards through the store and puts the
// current card back; an error is in errors.last_error_code.
std::vector<std::string> collect_card_print_list(CardStore& store);
// The print action of the card menu. False when a read error ends the view.
bool print_card(CardStore& store, const OutputProfile& profile);
