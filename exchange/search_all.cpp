// The search over everything: the card search first, unchanged, then the
// memo and the chapters read as the export reads them (a chapter as far as a
// 50-row screen writes it, in pages of 15), each page matched on its own.
// The step-by-step run reads the same files with the same loaders and
// matchers, one card block, the memo or one chapter a step.
#include "exchange/search_all.h"

#include <algorithm>
#include <cerrno>

#include "base/errors.h"
#include "cards/command.h"
#include "cards/record.h"
#include "cards/store.h"
#include "exchange/export.h"
#include "memo/memo.h"
#include "notebook/files.h"
#include "platform/files/bulk_files.h"
#include "platform/files/dos.h"
#include "platform/text/case_fold.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// run_search_all_command compares the card search's result with these and returns them itself, so
// they must stay equal to that command's exit statuses.
constexpr int kMatched = 0, kNoMatch = 1, kError = 2;
constexpr int kPageLines = 15;
// From kStageFirstChapter on, the stage carries the chapter number: stage 2 is chapter 1, stage 16
// chapter 15. A new stage has to keep the chapters consecutive and kStageDone the highest.
constexpr int kStageCards = 0, kStageMemo = 1, kStageFirstChapter = 2, kStageDone = kStageFirstChapter + chapter_count;
const char kCardLineJoint[] = " \xFA ";  // " · "

// What the output so far came to, passed from hit to hit. A failed write sets failed and error
// together; a failed final flush sets error alone.
struct Found {
    bool any = false;      // a card or a page matched
    bool written = false;  // something is on out already: the next block needs a blank line
    bool failed = false;   // out could not be written
    int error = 0;         // why, as a DOS error number (0 unknown)
};

// Marks in held the parts a lower-cased line holds; true when it holds one.
bool note_parts(const SearchTerm& term, const std::string& lowered, std::vector<char>& held) {
    bool any = false;
    // The loop does not stop at a part it finds: a line may hold several, and a term with "+"
    // needs each of them marked. held must have one element per part; marks from earlier lines of
    // the page stay.
    for (size_t i = 0; i < term.parts.size(); ++i)
        if (lowered.find(term.parts[i].text) != std::string::npos) held[i] = any = true;
    return any;
}

bool page_matches(const SearchTerm& term, const std::vector<char>& held) {
    if (term.matches_all) return true;
    auto yes = [](char c) { return c != 0; };
    if (term.mode == SearchTerm::kAny) return std::any_of(held.begin(), held.end(), yes);
    return std::all_of(held.begin(), held.end(), yes);
}

void emit(Found& f, std::FILE* out, const std::string& heading, const std::vector<PageHit>& hits) {
    for (const PageHit& hit : hits) {
        // The blank line goes before a block and not after it, so that the output does not end
        // with one.
        std::string text = (f.written ? "\n" : "") + page_hit_output(heading, hit);
        // After a failed write nothing more is written, but the hits still count. errno is read at
        // once, before another call can change it.
        if (!f.failed && std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
            f.failed = true;
            f.error = dos_error_from_errno(errno);
        }
        f.written = f.any = true;
    }
}

// For chapter 3 titled "Ideen", page 2: Kapitel 3 »Ideen«, Seite 2. Without a title the quotation
// marks go too.
std::string chapter_heading(int n, const std::string& title, int page) {
    std::string t = cp437::to_utf8(title);
    return "Kapitel " + std::to_string(n) + (t.empty() ? "" : " »" + t + "«") + ", Seite " + std::to_string(page);
}

int fail(std::FILE* err, const std::string& utf8_message) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return kError;
}

// The memo's and the chapters' hits, read as the export reads them; the
// result an error number, failed the file.
int search_pages(const SearchTerm& term, std::FILE* out, Found& f, std::string& failed) {
    MemoExport memo;
    if (int e = export_load_memo(memo, failed)) return e;
    // The memo's hits are on out before the notebook is loaded, so they stay printed when that
    // load fails.
    for (const PageHit& hit : matching_pages(term, memo.lines, memo_text_lines)) emit(f, out, "Memo", {hit});
    NotebookExport notebook;
    if (int e = export_load_notebook(notebook, failed)) return e;
    for (int n = 1; n <= chapter_count; ++n) {
        const ChapterExport& c = notebook.chapters[size_t(n - 1)];
        // Each hit is emitted by itself because its page number is part of the heading.
        for (const PageHit& hit : matching_pages(term, c.lines, kPageLines))
            emit(f, out, chapter_heading(n, c.title, hit.page), {hit});
    }
    return 0;
}

// --- the step-by-step run ------------------------------------------------------

void fail_run(SearchAllRun& run, int error, const std::string& file) {
    // Ends the run by setting its last stage, so that no later step reads on. Places found before
    // the error stay with the caller.
    run.error = dos_error::read_error(error);
    run.failed_file = file;
    run.stage = kStageDone;
    run.cards.reset();
}

// Builds the place from a raw record, which is needed during the call alone: the place keeps its
// own strings. found_at counts in the joined text: with the lines "Anna" and "Berlin", the part
// "berlin" is at 7, after four letters and the joint's three bytes.
SearchPlace card_place(const SearchTerm& term, int32_t number, const char* record) {
    const CardRecordView card{record};
    SearchPlace p;
    p.kind = SearchPlace::in_card;
    p.card = number;
    p.date = card_field_text(card.date_trimmed());
    for (int k = 0; k < card.filled_lines(); ++k) {
        std::string line = card_field_text(card.line_trimmed(k));
        // A blank line between filled ones gets no joint, or two joints would follow each other.
        if (line.empty()) continue;
        if (!p.text.empty()) p.text += kCardLineJoint;
        p.text += line;
    }
    p.found_at = first_part_at(term, p.text, p.found_length);
    return p;
}

void add_page_places(const SearchTerm& term, SearchPlace::Kind kind, int chapter, const std::string& title,
                     const std::vector<PageHit>& hits, std::vector<SearchPlace>& places) {
    // Gives one place per line, not per page, so a page with three listed lines adds three.
    for (const PageHit& hit : hits)
        for (const auto& [number, line] : hit.lines) {
            SearchPlace p;
            p.kind = kind;
            p.chapter = chapter;
            p.title = title;
            p.page = hit.page;
            p.line = number;
            p.text = line;
            p.found_at = first_part_at(term, line, p.found_length);
            // A term that matches everything also lists lines without a part; found_at is then -1
            // and the column becomes 0.
            p.column = std::max(p.found_at, 0);
            places.push_back(std::move(p));
        }
}

void open_cards(SearchAllRun& run) {
    run.cards = std::make_unique<RecordFileHolder>();
    const std::string file = card_file_path("C:\\");
    int e = record_open_read_only(file, run.cards->file);
    // A missing card file is no error but a box without cards: next_card 1 is already past
    // card_count 0, so the same step goes on to the memo stage.
    if (e == dos_error::file_not_found) {
        run.card_count = 0;
        return;
    }
    int64_t length = 0;
    if (!e) e = record_length(run.cards->file, length);
    if (e) return fail_run(run, e, "GEDANKEN.TEL");
    run.card_count = card_count_of(length);
    run.block = std::make_unique<SearchBlock>();
}

void cards_step(SearchAllRun& run, std::vector<int32_t>& cards) {
    if (!run.cards) open_cards(run);
    // open_cards may have failed and ended the run; the file holder is gone then and must not be
    // used below.
    if (run.stage != kStageCards) return;
    // The step after the last block reads no cards; it closes the file and frees the block.
    if (run.next_card > run.card_count) {
        run.cards.reset();
        run.block.reset();
        run.stage = kStageMemo;
        return;
    }
    const int32_t first = run.next_card;
    // The last block may be short: with 250 cards and blocks of 100, the steps start at cards 1,
    // 101 and 201, and the last reads 50. The 64-bit sum cannot overflow at the highest card
    // numbers.
    const int n = int(std::min<int64_t>(search_block_records, int64_t(run.card_count) - first + 1));
    if (int e = read_search_block(run.cards->file, *run.block, first, n)) return fail_run(run, e, "GEDANKEN.TEL");
    each_match_in_records(run.term, run.block->bytes, n, [&](int r) {
        cards.push_back(first + r);
        return true;
    });
    run.next_card += n;
}

void memo_step(SearchAllRun& run, std::vector<SearchPlace>& places) {
    MemoExport memo;
    std::string failed;
    if (int e = export_load_memo(memo, failed)) return fail_run(run, e, failed);
    // The memo keeps its own page length here; run.lines_per_page is for the chapters.
    add_page_places(run.term, SearchPlace::in_memo, 0, "", matching_pages(run.term, memo.lines, memo_text_lines),
                    places);
    run.stage = kStageFirstChapter;
}

// The notebook is read with the first chapter's step; each step matches one
// chapter, as far as the editor shows it in the run's pages.
void chapter_step(SearchAllRun& run, std::vector<SearchPlace>& places) {
    if (!run.notebook) {
        run.notebook = std::make_unique<NotebookExport>();
        std::string failed;
        if (int e = export_load_notebook(*run.notebook, failed)) return fail_run(run, e, failed);
    }
    const int n = run.stage - kStageFirstChapter + 1;
    const ChapterExport& c = run.notebook->chapters[size_t(n - 1)];
    // Lines beyond the last page are cut off before matching, so that no place names a page above
    // pages_per_chapter.
    std::vector<std::string> lines(
        c.lines.begin(),
        c.lines.begin() + long(std::min(c.lines.size(), size_t(pages_per_chapter * run.lines_per_page))));
    add_page_places(run.term, SearchPlace::in_chapter, n, rtrim(c.title),
                    matching_pages(run.term, lines, run.lines_per_page), places);
    // The notebook stays in the run from the first chapter's step to the last, and is freed here.
    if (++run.stage == kStageDone) run.notebook.reset();
}

}  // namespace

std::vector<PageHit> matching_pages(const SearchTerm& term, const std::vector<std::string>& lines, int lines_per_page) {
    std::vector<PageHit> hits;
    if (term.empty || lines_per_page < 1) return hits;
    for (size_t begin = 0; begin < lines.size(); begin += size_t(lines_per_page)) {
        const size_t end = std::min(lines.size(), begin + size_t(lines_per_page));
        PageHit hit;
        hit.page = int(begin / size_t(lines_per_page)) + 1;
        // Fresh marks for each page: parts found on different pages must not add up to a match.
        std::vector<char> held(term.parts.size(), 0);
        for (size_t i = begin; i < end; ++i) {
            std::string text = rtrim(lines[i]);
            if (text.empty()) continue;
            // note_parts has to come first in the condition, as it also sets the marks, which
            // page_matches reads after the loop. Blank lines were skipped above but still count in
            // the line numbers.
            if (!note_parts(term, to_lower(text), held) && !term.matches_all) continue;
            hit.lines.emplace_back(int(i - begin) + 1, text);
        }
        if (!hit.lines.empty() && page_matches(term, held)) hits.push_back(std::move(hit));
    }
    return hits;
}

std::string page_hit_output(const std::string& utf8_heading, const PageHit& hit) {
    std::string text = utf8_heading + "\n";
    for (const auto& [number, line] : hit.lines) {
        std::string n = std::to_string(number);
        // Pads the number to two places: 7 gives " 7: ", 12 gives "12: ".
        text += std::string(n.size() < 2 ? 1 : 0, ' ') + n + ": " + cp437::to_utf8(line) + "\n";
    }
    return text;
}

int run_search_all_command(const std::string& utf8_term, std::FILE* out, std::FILE* err) {
    const int cards = run_card_search_command(utf8_term, out, err);
    if (cards == kError) return kError;
    Found f;
    // A card search that matched has already printed, so the first page block then starts with a
    // blank line.
    f.any = f.written = cards == kMatched;
    const std::string dir = dos_home_dir();
    if (dos_home_missing()) return cards;
    const SearchTerm term = prepare_search_term(ltrim(rtrim(cp437::from_utf8(utf8_term))));
    std::string failed;
    int e = dos_error::read_error(search_pages(term, out, f, failed));
    if (e) return fail(err, command_file_error(cp437::to_utf8(dir) + "/" + failed, e));
    // Buffered output may fail only when it is flushed. An earlier write error is kept, not
    // replaced; ferror below also catches a failure that left no error number.
    if (!f.failed && std::fflush(out) != 0) f.error = dos_error_from_errno(errno);
    if (f.failed || f.error || std::ferror(out)) return fail(err, command_output_error(f.error));
    return f.any ? kMatched : kNoMatch;
}

// Replacing the whole run drops what an earlier one still held, so a run may be started again at
// any point. An empty term is done at once, without opening a file.
void search_all_begin(SearchAllRun& run, const std::string& cp437_term, int lines_per_page) {
    run = SearchAllRun{};
    run.term = prepare_search_term(ltrim(rtrim(cp437_term)));
    run.lines_per_page = std::max(lines_per_page, 1);
    if (run.term.empty) run.stage = kStageDone;
}

bool search_all_running(const SearchAllRun& run) { return run.stage < kStageDone; }

// The last chapter's step appends its places and returns false, so the caller must look at found
// after a false result too. A true result may have added nothing.
bool search_all_step(SearchAllRun& run, SearchAllFound& found) {
    if (run.stage == kStageCards) cards_step(run, found.cards);
    else if (run.stage == kStageMemo) memo_step(run, found.pages);
    else if (run.stage < kStageDone) chapter_step(run, found.pages);
    return run.stage < kStageDone;
}

SearchPlace read_card_place(const SearchTerm& term, int32_t card, int& error) {
    RecordFileHolder file;
    char record[card_record_size] = {};
    error = record_open_read_only(card_file_path("C:\\"), file.file);
    if (!error) error = record_read(file.file, int64_t(card - 1) * card_record_size, record, card_record_size);
    // Reading past the end of the file is not reported: the record was zeroed beforehand, and the
    // place is built from what it holds. After other errors a place is returned as well, so the
    // caller has to check error.
    if (error == dos_error::no_data) error = 0;
    return card_place(term, card, record);
}

// First means leftmost in the text, not first in the term: parts "berg" and "an" in "Anna Berger"
// give 0 and length 2, though "berg" is at 5. At the same position the part earlier in the term
// wins. The position is found in the lower-cased copy but used in the text itself, so to_lower
// must keep the length.
int first_part_at(const SearchTerm& term, const std::string& text, int& length) {
    const std::string lowered = to_lower(text);
    int at = -1;
    length = 0;
    for (const SearchPart& part : term.parts) {
        // An empty part would be found at 0 in any text and hide the real position.
        if (part.text.empty()) continue;
        size_t p = lowered.find(part.text);
        if (p != std::string::npos && (at < 0 || int(p) < at)) {
            at = int(p);
            length = int(part.text.size());
        }
    }
    return at;
}
