// Card printing: the title line, the chain of continuation cards and the
// call of the print engine with the card file's frame.
#include "cards/print.h"

#include "base/errors.h"
#include "cards/dates.h"
#include "print/engine.h"

std::string card_title_line(const std::string& date, int32_t card, int32_t count) {
    return weekday_prefix(date) + date + " (" + std::to_string(card) + "/" + std::to_string(count) + ")";
}

bool has_continuation_mark(const char* record) { return CardRecordView{record}.continued(); }

std::vector<std::string> collect_card_print_list(CardStore& store) {
    errors.last_error_code = 0;
    const int32_t start = store.state.current_card;
    std::vector<std::string> list;
    list.push_back(card_title_line(store.card.date, start, store.card_count));
    for (const std::string& line : store.card.text_lines) list.push_back(line);
    int cards = 1;
    while (has_continuation_mark(store.buffer.data()) && cards < card_print_max_cards &&
           store.state.current_card < store.card_count) {
        ++store.state.current_card;
        read_card(store);
        if (errors.last_error_code) break;
        for (const std::string& line : store.card.text_lines) list.push_back(line);
        ++cards;
    }
    store.state.current_card = start;
    return list;
}

bool print_card(CardStore& store, const OutputProfile& profile) {
    std::vector<std::string> list = collect_card_print_list(store);
    if (errors.last_error_code) return false;
    // The block is at least as wide as its title: the title is the only line with the date.
    int min_width = int(list[0].size());
    print_lines(list, true, 1, int16_t(list.size() - 1), min_width, profile);
    // The engine has shown a printer failure; the view goes on.
    errors.last_error_code = 0;
    return true;
}
