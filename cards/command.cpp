// The search from the command line: the card file opened read-only, the
// block search over every card, each match written as UTF-8 with the cards
// that continue it, formatted in place by a few workers side by side and
// written in file order.
#include "cards/command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/ordered_work.h"
#include "cards/dates.h"
#include "cards/print.h"
#include "cards/record.h"
#include "cards/search.h"
#include "cards/store.h"
#include "platform/files/bulk_files.h"
#include "platform/files/dos.h"
#include "platform/files/end_signals.h"
#include "platform/files/output_pipe.h"
#include "platform/text/cp437.h"
#include "platform/text/cp437_out.h"
#include "ui/text.h"

namespace {

constexpr int kMatched = 0, kNoMatch = 1, kError = 2;

int fail(std::FILE* err, const std::string& utf8_message) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return kError;
}

// The term in CP437: characters without a byte of their own become their
// nearest (the import's table, so „Hallo“ finds the imported "Hallo");
// false when one has none or the UTF-8 is broken, as the search would then
// look for something else than was asked.
bool term_in_cards(const std::string& utf8, std::string& term) {
    size_t replaced = 0, missing = 0;
    term = cp437::from_utf8_nearest(utf8, replaced, missing);
    return missing == 0;
}

// A chain's bytes at most: every byte three bytes of UTF-8, line ends, the title.
constexpr size_t kChainRoom = size_t(card_print_max_cards) * card_record_size * 3 + 256;

// A card's lines up to its last one with text, blank lines inside it included.
char* put_lines(char* p, CardRecordView card, const CardLines& lines) {
    for (int k = 0; k < lines.filled; ++k) {
        const std::string_view line = card.line(k, lines);
        p = put_cp437_as_utf8(p, line.data(), line.size());
        *p++ = '\n';
    }
    return p;
}

// One chain as it is printed: the cards it spans and where its bytes end.
struct ChainSpan {
    int32_t first = 0, last = 0;
    size_t end = 0;
};

// What the search has made of one block: its chains, each after a line
// end that parts it from the one before (the very first one drops it).
struct BlockText {
    std::vector<char> bytes;  // grows to the largest block's need, then stays
    size_t used = 0;
    std::vector<ChainSpan> chains;
    int error = 0;
};

struct SearchJob {
    RecordFile* file = nullptr;
    const SearchTerm* term = nullptr;
    int32_t count = 0;
};

// The chain from a matching card on, as the printout takes it: the card's
// title line and lines, then those of each card that continues it.
// read_after records follow the card in memory. Returns the end of what was
// written, or nullptr on a read error in error.
char* put_chain(char* p, const SearchJob& job, int32_t card, const char* record, int32_t read_after, int32_t& last,
                int& error) {
    *p++ = '\n';
    char date[card_date_size];
    for (int i = 0; i < card_date_size; ++i) date[i] = card_shown_byte(record[i]);
    const std::string_view weekday = date_facts({date, sizeof date}).weekday_prefix;
    std::memcpy(p, weekday.data(), weekday.size());
    p = put_cp437_as_utf8(p + weekday.size(), date, sizeof date);
    p = put_card_number_mark(p, card, job.count);
    *p++ = '\n';
    std::array<char, card_record_size> spare;
    auto record_of = [&](int32_t n) -> const char* {
        if (n - card <= read_after) return record + size_t(n - card) * card_record_size;
        error = record_read(*job.file, int64_t(n - 1) * card_record_size, spare.data(), card_record_size);
        if (error && error != dos_error::no_data) return nullptr;
        error = 0;
        return spare.data();
    };
    last = walk_card_chain(card, job.count, record_of, [&](int32_t, const char* r, const CardLines& lines) {
        p = put_lines(p, CardRecordView{r}, lines);
    });
    return error ? nullptr : p;
}

// Reads block b and formats every chain that starts in it into out. Which
// of them are printed is the writer's to decide, in file order.
void format_block(const SearchJob& job, SearchBlock& block, int64_t b, BlockText& out) {
    out.used = 0;
    out.chains.clear();
    out.error = 0;
    const int32_t first = int32_t(b * search_block_records + 1);
    const int n = int(std::min<int64_t>(search_block_records, int64_t(job.count) - first + 1));
    if ((out.error = read_search_block(*job.file, block, first, n))) return;
    each_match_in_records(*job.term, block.bytes, n, [&](int r) {
        if (out.bytes.size() < out.used + kChainRoom) out.bytes.resize(out.used + kChainRoom + (size_t(1) << 16));
        ChainSpan span;
        span.first = first + r;
        char* end = put_chain(out.bytes.data() + out.used, job, span.first, block.bytes + size_t(r) * card_record_size,
                              n - r - 1, span.last, out.error);
        if (!end) return false;
        out.used = size_t(end - out.bytes.data());
        span.end = out.used;
        out.chains.push_back(span);
        return true;
    });
}

// Where the search's output stands: the last card printed, whether any was.
struct SearchOutput {
    std::FILE* out = nullptr;
    int32_t printed_to = 0;
    bool any = false;
    std::vector<std::string_view> runs;  // of the block being written
};

// Prints one block's chains, in file order: each chain unless it starts on
// a card the chain before it has shown. The result an error number, -1
// when the output could not be written.
int write_block(SearchOutput& o, const BlockText& text) {
    if (text.error) return text.error;
    // The chains to print lie side by side but for the skipped ones: the
    // runs of them go out together.
    o.runs.clear();
    size_t start = 0;
    for (const ChainSpan& c : text.chains) {
        if (c.first > o.printed_to) {
            const char* from = text.bytes.data() + (o.any ? start : start + 1);  // no line end before the first chain
            if (!o.runs.empty() && o.runs.back().data() + o.runs.back().size() == text.bytes.data() + start)
                o.runs.back() = {o.runs.back().data(), size_t(text.bytes.data() + c.end - o.runs.back().data())};
            else o.runs.emplace_back(from, size_t(text.bytes.data() + c.end - from));
            o.any = true;
            o.printed_to = c.last;
        }
        start = c.end;
    }
    if (write_pieces(o.out, o.runs.data(), o.runs.size())) return 0;
    const int e = dos_error_from_errno(errno);  // written on this thread: errno is the write's
    return e > 0 ? -e : -1;
}

// The search over every card: workers read and format blocks side by side,
// as the formatting of a term found in most cards costs far more than the
// scan; this thread writes their text in file order. Six workers format
// such a term about as fast as a pipe takes the text; more slow down the
// reading of a term found in few cards.
int search_and_print(RecordFile& file, const SearchTerm& term, int32_t count, std::FILE* out, bool& any) {
    SearchJob job;
    job.file = &file;
    job.term = &term;
    job.count = count;
    const int64_t blocks = (int64_t(count) + search_block_records - 1) / search_block_records;
    if (term.empty || blocks == 0) return 0;
    const size_t workers = ordered_work_threads(6);
    std::vector<SearchBlock> reads(workers);
    SearchOutput output;
    output.out = out;
    int result = 0;
    run_ordered_work<BlockText>(
        blocks, workers, [&](int64_t b, BlockText& text, size_t worker) { format_block(job, reads[worker], b, text); },
        [&](int64_t, const BlockText& text) { return (result = write_block(output, text)) == 0; });
    any = output.any;
    return result;
}

}  // namespace

int run_card_search_command(const std::string& utf8_term, std::FILE* out, std::FILE* err) {
    std::string term;
    if (!term_in_cards(utf8_term, term))
        return fail(err, "Der Suchbegriff enthält Zeichen, die es in Codepage 437 nicht gibt.");
    term = ltrim(rtrim(term));
    if (term.empty()) return fail(err, "--suche braucht einen Suchbegriff.");
    dos_init(false);
    const std::string dir = dos_home_dir();
    // "Nothing found" would hide a mistyped GEDAN_HOME.
    if (dos_home_missing()) return fail(err, "Das Datenverzeichnis " + cp437::to_utf8(dir) + " gibt es nicht.");
    command_signals_install("Die Suche wurde abgebrochen.");
    const std::string file_name = card_file_path("C:\\");
    const std::string shown_name = cp437::to_utf8(dir + "/GEDANKEN.TEL");
    RecordFile file;
    int e = dos_error::read_error(record_open_read_only(file_name, file));
    if (e == dos_error::file_not_found) return kNoMatch;
    if (e == dos_error::drive_not_ready || e == dos_error::path_not_found)
        return fail(err, "Das Datenverzeichnis " + cp437::to_utf8(dir) + " ist nicht nutzbar.");
    if (e) return fail(err, command_file_error(shown_name, e));
    int64_t length = 0;
    e = dos_error::read_error(record_length(file, length));
    const int32_t count = card_count_of(length);
    bool any = false;
    widen_output_pipe(out);
    if (!e) e = search_and_print(file, prepare_search_term(term), count, out, any);
    record_close(file);
    if (e > 0) return fail(err, command_file_error(shown_name, dos_error::read_error(e)));
    if (e == 0 && std::fflush(out) != 0) e = -dos_error_from_errno(errno);
    if (e < 0 || std::ferror(out)) return fail(err, command_output_error(e < -1 ? -e : 0));
    return any ? kMatched : kNoMatch;
}
