// The search from the command line: the card file opened read-only, the
// block search over every card, each match written as UTF-8 with the cards
// that continue it, formatted straight into one output buffer.
#include "cards/command.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

#include "cards/dates.h"
#include "cards/print.h"
#include "cards/record.h"
#include "cards/search.h"
#include "cards/store.h"
#include "base/errors.h"
#include "platform/bulk_files.h"
#include "platform/cp437.h"
#include "platform/cp437_out.h"
#include "platform/dos.h"
#include "ui/text.h"

namespace {

constexpr int kMatched = 0, kNoMatch = 1, kError = 2;

int fail(std::FILE* err, const std::string& utf8_message) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return kError;
}

// True when the term is UTF-8 whose every character has a CP437 byte, so it
// can stand in a card. Otherwise the conversion would drop characters and
// search for something else than was asked.
bool fits_cards(const std::string& utf8) {
    size_t chars = 0;
    for (size_t i = 0; i < utf8.size(); ++chars) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > utf8.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(utf8[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return cp437::from_utf8(utf8).size() == chars;
}

// Written out in pieces of about 1 MB; each chain is formatted in place
// behind what is there, so nothing is allocated per card.
constexpr size_t kFlushAt = size_t(1) << 20;
// A chain's bytes at most: every byte three bytes of UTF-8, line ends, the title.
constexpr size_t kChainRoom = size_t(card_print_max_cards) * card_record_size * 3 + 256;

struct SearchOutput {
    std::FILE* out = nullptr;
    std::vector<char> bytes = std::vector<char>(kFlushAt + kChainRoom);
    size_t used = 0;
    bool failed = false;     // a write of the output failed
    bool any = false;        // a chain has been written
    int32_t printed_to = 0;  // the last card the chains so far have shown
    int32_t count = 0;
    std::string count_text;      // "/count)" and the line end of every title
    RecordFile* file = nullptr;  // for a chain that runs past the block read
};

char* put_text(char* p, std::string_view text) { return put_cp437_as_utf8(p, text.data(), text.size()); }

char* put_number(char* p, int32_t n) { return std::to_chars(p, p + 12, n).ptr; }

// A card's lines up to its last one with text, blank lines inside it
// included. The result tells whether the card ends in the continuation mark.
char* put_lines(char* p, const char* record, bool& continued) {
    size_t sizes[card_line_count];
    int filled = 0;
    for (int k = 0; k < card_line_count; ++k) {
        sizes[k] = blank_trimmed_size(record + card_date_size + k * card_line_size, card_line_size);
        if (sizes[k]) filled = k + 1;
    }
    for (int k = 0; k < filled; ++k) {
        p = put_cp437_as_utf8(p, record + card_date_size + k * card_line_size, sizes[k]);
        *p++ = '\n';
    }
    // The whole record's last non-blank character: on the last filled line,
    // or in the date of a card without text.
    const char* last = nullptr;
    if (filled) last = record + card_date_size + (filled - 1) * card_line_size + sizes[filled - 1] - 1;
    else if (size_t d = blank_trimmed_size(record, card_date_size)) last = record + d - 1;
    continued = last && *last == card_continuation_mark;
    return p;
}

void flush_output(SearchOutput& o) {
    if (o.used && std::fwrite(o.bytes.data(), 1, o.used, o.out) != o.used) o.failed = true;
    o.used = 0;
}

// The chain from a matching card on, as the printout takes it: the card's
// title line and lines, then those of each card that continues it, at most
// card_print_max_cards. A card the previous chain showed is not shown
// again. The result an error number of reading a card past the block.
int put_chain(SearchOutput& o, const CardMatch& m) {
    if (m.card <= o.printed_to) return 0;
    char* p = o.bytes.data() + o.used;
    if (o.any) *p++ = '\n';
    o.any = true;
    char date[card_date_size];
    for (int i = 0; i < card_date_size; ++i) date[i] = m.record[i] == '\0' ? ' ' : m.record[i];
    p = put_text(p, weekday_prefix_view({date, sizeof date}));
    p = put_cp437_as_utf8(p, date, sizeof date);
    *p++ = ' ';
    *p++ = '(';
    p = put_number(p, m.card);
    std::memcpy(p, o.count_text.data(), o.count_text.size());
    p += o.count_text.size();
    bool continued = false;
    p = put_lines(p, m.record, continued);
    std::array<char, card_record_size> spare;
    int32_t n = m.card;
    for (int cards = 1; continued && cards < card_print_max_cards && n < o.count; ++cards) {
        ++n;
        const char* record = m.record + size_t(n - m.card) * card_record_size;
        if (n - m.card > m.read_after) {
            int e = record_read(*o.file, int64_t(n - 1) * card_record_size, spare.data(), card_record_size);
            if (e && e != dos_error::no_data) return e;
            record = spare.data();
        }
        p = put_lines(p, record, continued);
    }
    o.printed_to = n;
    o.used = size_t(p - o.bytes.data());
    if (o.used >= kFlushAt) flush_output(o);
    return 0;
}

}  // namespace

int run_card_search_command(const std::string& utf8_term, std::FILE* out, std::FILE* err) {
    if (!fits_cards(utf8_term))
        return fail(err, "Der Suchbegriff enthält Zeichen, die es in Codepage 437 nicht gibt.");
    std::string term = ltrim(rtrim(cp437::from_utf8(utf8_term)));
    if (term.empty()) return fail(err, "--suche braucht einen Suchbegriff.");
    dos_init(false);
    const std::string dir = dos_home_dir();
    // A data directory not made yet holds no cards; an unusable one is an error below.
    if (dos_home_missing()) return kNoMatch;
    const std::string file_name = card_file_path("C:\\");
    const std::string shown_name = cp437::to_utf8(dir + "/GEDANKEN.TEL");
    RecordFile file;
    int e = dos_error::read_error(record_open_read_only(file_name, file));
    if (e == dos_error::file_not_found) return kNoMatch;
    if (e == dos_error::drive_not_ready || e == dos_error::path_not_found) return fail(err, "Das Datenverzeichnis " + cp437::to_utf8(dir) + " ist nicht nutzbar.");
    if (e) return fail(err, shown_name + ": " + cp437::to_utf8(error_text(e)));
    int64_t length = 0;
    e = dos_error::read_error(record_length(file, length));
    const int32_t count = card_count_of(length);
    SearchOutput o;
    o.out = out;
    o.count = count;
    o.count_text = "/" + std::to_string(count) + ")\n";
    o.file = &file;
    if (!e) {
        int chain_error = 0;
        e = each_matching_card(file, prepare_search_term(term), count, [&](const CardMatch& m) {
            chain_error = put_chain(o, m);
            return chain_error == 0 && !o.failed;
        });
        if (!e) e = chain_error;
        e = dos_error::read_error(e);
    }
    record_close(file);
    if (e) return fail(err, shown_name + ": " + cp437::to_utf8(error_text(e)));
    flush_output(o);
    if (o.failed || std::fflush(out) != 0 || std::ferror(out))
        return fail(err, "Die Ausgabe konnte nicht geschrieben werden.");
    return o.any ? kMatched : kNoMatch;
}
