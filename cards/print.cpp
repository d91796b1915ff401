// Card printing: the title line, the chain of continuation cards and the
// call of the print engine with the card file's frame.
#include "cards/print.h"

#include <charconv>

#include "base/errors.h"
#include "cards/dates.h"
#include "print/engine.h"

std::string card_title_line(const std::string& date, int32_t card, int32_t count) {
    char mark[card_number_mark_room];
    return weekday_prefix(date) + date + std::string(mark, put_card_number_mark(mark, card, count));
}

char* put_card_number_mark(char* p, int32_t card, int32_t count) {
    *p++ = ' ';
    *p++ = '(';
    p = std::to_chars(p, p + 11, card).ptr;
    *p++ = '/';
    p = std::to_chars(p, p + 11, count).ptr;
    *p++ = ')';
    return p;
}

bool has_continuation_mark(const char* record) { return CardRecordView{record}.continued(); }

std::vector<std::string> collect_card_print_list(CardStore& store) {
    errors.last_error_code = 0;
    const int32_t start = store.state.current_card;
    std::vector<std::string> list;
    list.push_back(card_title_line(store.card.date, start, store.card_count));
    // The current card is read already; the others are read through the store.
    auto record_of = [&](int32_t n) -> const char* {
        if (n != start) {
            store.state.current_card = n;
            read_card(store);
            if (errors.last_error_code) return nullptr;
        }
        return store.buffer.data();
    };
    walk_card_chain(start, store.card_count, record_of, [&](int32_t, const char*, const CardLines&) {
        for (const std::string& line : store.card.text_lines) list.push_back(line);
    });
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
