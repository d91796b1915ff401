// The search over everything: the card search first, unchanged, then the
// memo and the chapters read as the export reads them (a chapter as far as a
// 50-row screen writes it, in pages of 15), each page matched on its own.
#include "exchange/search_all.h"

#include <algorithm>

#include "base/errors.h"
#include "cards/command.h"
#include "exchange/export.h"
#include "memo/memo.h"
#include "notebook/files.h"
#include "platform/files/dos.h"
#include "platform/text/case_fold.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

constexpr int kMatched = 0, kNoMatch = 1, kError = 2;
constexpr int kPageLines = 15;

struct Found {
    bool any = false;      // a card or a page matched
    bool written = false;  // something is on out already: the next block needs a blank line
    bool failed = false;   // out could not be written
};

// Marks in held the parts a lower-cased line holds; true when it holds one.
bool note_parts(const SearchTerm& term, const std::string& lowered, std::vector<char>& held) {
    bool any = false;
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
        std::string text = (f.written ? "\n" : "") + page_hit_output(heading, hit);
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) f.failed = true;
        f.written = f.any = true;
    }
}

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
    for (const PageHit& hit : matching_pages(term, memo.lines, memo_text_lines)) emit(f, out, "Memo", {hit});
    NotebookExport notebook;
    if (int e = export_load_notebook(notebook, failed)) return e;
    for (int n = 1; n <= chapter_count; ++n) {
        const ChapterExport& c = notebook.chapters[size_t(n - 1)];
        for (const PageHit& hit : matching_pages(term, c.lines, kPageLines))
            emit(f, out, chapter_heading(n, c.title, hit.page), {hit});
    }
    return 0;
}

}  // namespace

std::vector<PageHit> matching_pages(const SearchTerm& term, const std::vector<std::string>& lines, int lines_per_page) {
    std::vector<PageHit> hits;
    if (term.empty || lines_per_page < 1) return hits;
    for (size_t begin = 0; begin < lines.size(); begin += size_t(lines_per_page)) {
        const size_t end = std::min(lines.size(), begin + size_t(lines_per_page));
        PageHit hit;
        hit.page = int(begin / size_t(lines_per_page)) + 1;
        std::vector<char> held(term.parts.size(), 0);
        for (size_t i = begin; i < end; ++i) {
            std::string text = rtrim(lines[i]);
            if (text.empty()) continue;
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
        text += std::string(n.size() < 2 ? 1 : 0, ' ') + n + ": " + cp437::to_utf8(line) + "\n";
    }
    return text;
}

int run_search_all_command(const std::string& utf8_term, std::FILE* out, std::FILE* err) {
    const int cards = run_card_search_command(utf8_term, out, err);
    if (cards == kError) return kError;
    Found f;
    f.any = f.written = cards == kMatched;
    const std::string dir = dos_home_dir();
    if (dos_home_missing()) return cards;
    const SearchTerm term = prepare_search_term(ltrim(rtrim(cp437::from_utf8(utf8_term))));
    std::string failed;
    int e = dos_error::read_error(search_pages(term, out, f, failed));
    if (e) return fail(err, cp437::to_utf8(dir) + "/" + failed + ": " + cp437::to_utf8(error_text(e)));
    if (f.failed || std::fflush(out) != 0 || std::ferror(out))
        return fail(err, "Die Ausgabe konnte nicht geschrieben werden.");
    return f.any ? kMatched : kNoMatch;
}
