// The CSV export: the cards alone, one row each (number, date, weekday, the
// four lines), under the header row the import recognises. A million cards
// are written as they are read: each row is formatted in place into a piece
// of about 1 MB, handed to the writer when full, with no allocation per card.
#include <charconv>
#include <cstring>
#include <vector>

#include "cards/dates.h"
#include "exchange/csv.h"
#include "exchange/export_parts.h"
#include "exchange/import.h"
#include "platform/cp437_out.h"

namespace {

constexpr size_t kPiece = size_t(1) << 20;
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

}  // namespace

void write_csv_export(const ExportSource& s, ExportWriter& w) {
    w.buffer.append(card_csv_header);
    w.buffer += "\r\n";
    std::vector<char> piece(kPiece + kRowRoom);
    char* p = piece.data();
    char scratch[card_record_size];
    const size_t count = export_card_count(s);
    for (size_t n = 1; n <= count; ++n) {
        p = put_card_row(p, export_card(s, n, scratch), int32_t(n));
        if (size_t(p - piece.data()) >= kPiece) {
            export_emit(w, {piece.data(), size_t(p - piece.data())});
            p = piece.data();
        }
    }
    export_emit(w, {piece.data(), size_t(p - piece.data())});
}
