// The CSV export: the cards alone, one row each (number, date, weekday, the
// four lines), under the header row the import recognises.
#include <memory>

#include "exchange/csv.h"
#include "exchange/export_parts.h"
#include "exchange/import.h"

namespace {

// A CSV field from CP437 bytes. Printable ASCII is copied as it is; only
// "," and the quote make it quoted, as no byte turns into a line end. The
// test runs over the whole field without branches, so that it vectorises.
void append_csv_cp437(std::string& out, const char* p, size_t n) {
    unsigned char wide = 0, quote = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        wide |= static_cast<unsigned char>(c - 0x20) >= 0x5F;  // outside 0x20..0x7E
        quote |= (c == ',') | (c == '"');
    }
    if (quote) csv_append_field(out, utf8_of(std::string_view(p, n)));
    else if (wide) append_utf8(out, p, n);
    else out.append(p, n);
}

// One card as its CSV row: number, date, weekday prefix, the four lines.
void append_card_csv_row(std::string& out, CardRecordView card, int32_t number, WeekdayCache& weekdays) {
    append_number(out, number);
    out += ',';
    std::string date = export_date(card);
    append_csv_cp437(out, date.data(), date.size());
    out += ',';
    out += weekdays.of(date);
    for (int k = 0; k < card_line_count; ++k) {
        out += ',';
        std::string_view line = card.line_trimmed(k);
        append_csv_cp437(out, line.data(), line.size());
    }
    out += "\r\n";
}

}  // namespace

void write_csv_export(const ExportSource& s, ExportWriter& w) {
    w.buffer.append(card_csv_header);
    w.buffer += "\r\n";
    char scratch[card_record_size];
    const size_t count = export_card_count(s);
    auto weekdays = std::make_unique<WeekdayCache>();
    for (size_t n = 1; n <= count; ++n) {
        append_card_csv_row(w.buffer, export_card(s, n, scratch), int32_t(n), *weekdays);
        export_flush_if_full(w);
    }
}
