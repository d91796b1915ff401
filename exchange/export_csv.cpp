// The CSV export: the cards alone, one row each (number, date, weekday, the
// four lines), under the header row the import recognises. A million cards
// are formatted in place, without an allocation per card, by a few workers
// a block of rows each, and handed to the writer in order.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "cards/dates.h"
#include "exchange/card_csv.h"
#include "exchange/csv.h"
#include "exchange/export_parts.h"
#include "platform/text/cp437_out.h"

namespace {

// A row at most: number, date, weekday, four lines, separators, the
// formula guards' apostrophes, CR LF.
constexpr size_t kRowRoom = 16 + cp437_out_room(card_date_size) + 8 +
                            card_line_count * (1 + cp437_out_room(card_line_size)) + 1 + card_line_count + 2;

// A CSV field from CP437 bytes in UTF-8. Only "," and the quote make it
// quoted, as no byte turns into a line end. A field a spreadsheet would
// take for a formula gets one more leading apostrophe (the import takes it
// off); only its first bytes are looked at.
char* put_csv_field(char* p, const char* text, size_t n) {
    const bool guard = n > 0 && csv_formula_like({text, n}, true);
    if (!needs_csv_quotes(text, n)) {
        if (guard) *p++ = '\'';
        return put_cp437_as_utf8(p, text, n);
    }
    char* start = p;
    p = put_cp437_as_quoted_csv(p, text, n);
    if (guard) {  // inside the opening quote
        std::memmove(start + 2, start + 1, size_t(p - start - 1));
        start[1] = '\'';
        ++p;
    }
    return p;
}

// One card as its CSV row: number, date, weekday prefix, the four lines.
char* put_card_row(char* p, CardRecordView card, size_t number) {
    p = std::to_chars(p, p + 20, number).ptr;
    *p++ = ',';
    char date[card_date_size];
    const size_t date_size = export_date_into(card, date);
    p = put_csv_field(p, date, date_size);
    *p++ = ',';
    const std::string_view weekday = date_facts({date, date_size}).weekday_prefix;
    if (!weekday.empty()) {  // "Mo", without ": "
        *p++ = weekday[0];
        *p++ = weekday[1];
    }
    const CardLines lines = card.lines();
    for (int k = 0; k < card_line_count; ++k) {
        *p++ = ',';
        const std::string_view line = card.line(k, lines);
        p = put_csv_field(p, line.data(), line.size());
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

}  // namespace

void write_csv_export(const ExportSource& s, ExportWriter& w) {
    w.buffer.append(card_csv_header);
    w.buffer += "\r\n";
    export_cards_in_blocks(s, w, kRowRoom, put_card_row);
}
