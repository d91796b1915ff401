// The search from the command line: the card file opened read-only, the
// block search over every card, each match written as UTF-8.
#include "cards/command.h"

#include "cards/print.h"
#include "cards/record.h"
#include "cards/search.h"
#include "cards/store.h"
#include "base/errors.h"
#include "platform/bulk_files.h"
#include "platform/cp437.h"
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

}  // namespace

std::string card_search_output(const char* record, int card, int count) {
    // Line by line: a control byte in a card shows as its glyph, never as a line end.
    CardRecordView c{record};
    std::string text = cp437::to_utf8(card_title_line(card_field_text(c.date_bytes()), card, count)) + "\n";
    for (int k = 0; k < card_line_count; ++k) {
        std::string_view line = c.line_trimmed(k);
        if (!line.empty()) text += cp437::to_utf8(card_field_text(line)) + "\n";
    }
    return text;
}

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
    bool matched = false;
    if (!e) {
        e = each_matching_card(file, prepare_search_term(term), count, [&](int32_t card, const char* record) {
            std::string text = (matched ? "\n" : "") + card_search_output(record, card, count);
            matched = true;
            return std::fwrite(text.data(), 1, text.size(), out) == text.size();
        });
        e = dos_error::read_error(e);
    }
    record_close(file);
    if (e) return fail(err, shown_name + ": " + cp437::to_utf8(error_text(e)));
    if (std::fflush(out) != 0 || std::ferror(out))
        return fail(err, "Die Ausgabe konnte nicht geschrieben werden.");
    return matched ? kMatched : kNoMatch;
}
