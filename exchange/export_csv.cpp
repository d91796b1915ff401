// The CSV export: the cards alone, one row each (number, date, weekday, the
// four lines), under the header row the import recognises. A million cards
// are formatted in place, without an allocation per card, by a few workers
// a block of rows each, and handed to the writer in order.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "base/ordered_work.h"

#include "cards/dates.h"
#include "exchange/card_csv.h"
#include "exchange/csv.h"
#include "exchange/export_parts.h"
#include "platform/text/cp437_out.h"

namespace {

// The rows formatted together, one block a worker at a time.
constexpr size_t kBlockCards = 2048;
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
char* put_card_row(char* p, CardRecordView card, int32_t number) {
    p = std::to_chars(p, p + 12, number).ptr;
    *p++ = ',';
    char date[card_date_size];
    const std::string_view stored_date = card.date_trimmed();
    const size_t date_size = stored_date.size();
    for (size_t i = 0; i < date_size; ++i) date[i] = card_shown_byte(stored_date[i]);
    p = put_csv_field(p, date, date_size);
    *p++ = ',';
    std::string_view weekday = weekday_prefix_view({date, date_size});
    weekday = weekday.substr(0, weekday.find(':'));
    std::memcpy(p, weekday.data(), weekday.size());
    p += weekday.size();
    for (int k = 0; k < card_line_count; ++k) {
        *p++ = ',';
        const std::string_view line = card.line_trimmed(k);
        p = put_csv_field(p, line.data(), line.size());
    }
    *p++ = '\r';
    *p++ = '\n';
    return p;
}

struct RowBlock {
    std::unique_ptr<char[]> bytes;
    size_t used = 0;
};

}  // namespace

void write_csv_export(const ExportSource& s, ExportWriter& w) {
    w.buffer.append(card_csv_header);
    w.buffer += "\r\n";
    const size_t count = export_card_count(s);
    const int64_t blocks = int64_t((count + kBlockCards - 1) / kBlockCards);
    run_ordered_work<RowBlock>(
        blocks, ordered_work_threads(8),
        [&](int64_t b, RowBlock& rows, size_t) {
            // Room for the longest rows, never touched beyond what they take.
            if (!rows.bytes) rows.bytes.reset(new char[kBlockCards * kRowRoom]);
            char* p = rows.bytes.get();
            char scratch[card_record_size];
            const size_t first = size_t(b) * kBlockCards + 1, last = std::min(count, first + kBlockCards - 1);
            for (size_t n = first; n <= last; ++n) p = put_card_row(p, export_card(s, n, scratch), int32_t(n));
            rows.used = size_t(p - rows.bytes.get());
        },
        [&](int64_t, const RowBlock& rows) {
            export_emit(w, {rows.bytes.get(), rows.used});
            return w.error == 0;
        });
}
