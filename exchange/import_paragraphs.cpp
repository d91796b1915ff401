// Text into cards: lines in CP437 with their tabs expanded, paragraphs
// between blank lines, and a note's lines wrapped to card lines, four to a
// card, chained with the continuation mark.
#include <cstring>

#include "exchange/import_parts.h"
#include "platform/text/cp437.h"

namespace {

constexpr size_t kLine = card_line_size;
constexpr int kTabWidth = 8;

std::string_view without_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view without_leading_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Cuts the first line of at most width columns off rest, at its last blank
// when the text goes on, and drops the blanks at the cut. Only rest's front
// moves, so cutting a long line is linear in its length.
std::string_view cut_line(std::string_view& rest, size_t width) {
    if (rest.size() <= width) {
        std::string_view piece = rest;
        rest = {};
        return piece;
    }
    size_t cut = width;  // a word as long as the line is cut where the line ends
    if (rest[width] != ' ') {
        size_t blank = rest.rfind(' ', width - 1);
        if (blank != std::string_view::npos && !without_trailing_blanks(rest.substr(0, blank)).empty()) cut = blank;
    }
    std::string_view piece = without_trailing_blanks(rest.substr(0, cut));
    size_t next = rest.find_first_not_of(' ', cut);
    rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
    return piece;
}

// One line of UTF-8 text appended to out in CP437, its tabs expanded to
// every eighth column of the line and its trailing blanks removed. Tabs and
// line ends are taken from the UTF-8 text, so that the CP437 bytes of the
// glyphs ○ ◙ ♪ stay characters.
void append_import_line(std::string& out, std::string_view utf8, size_t& replaced) {
    const size_t start = out.size();
    size_t missing = 0;  // counted in replaced too
    for (size_t from = 0;;) {
        const size_t tab = utf8.find('\t', from);
        cp437::append_utf8_nearest(out, utf8.substr(from, tab == std::string_view::npos ? tab : tab - from), replaced,
                                   missing);
        if (tab == std::string_view::npos) break;
        do out += ' ';
        while ((out.size() - start) % kTabWidth != 0);
        from = tab + 1;
    }
    size_t end = out.size();
    while (end > start && out[end - 1] == ' ') --end;
    out.resize(end);
}

// Calls line(text) for each line of a text, ended by CR LF, LF or a lone CR.
// The next LF is looked for once, not once a line, so a file of lone CRs
// stays linear.
template <class Line>
void each_line(std::string_view text, Line&& line) {
    const char* const data = text.data();
    const size_t size = text.size();
    auto next_lf = [&](size_t from) {
        const void* lf = std::memchr(data + from, '\n', size - from);
        return lf ? size_t(static_cast<const char*>(lf) - data) : size;
    };
    size_t start = 0;
    size_t lf = size > 0 ? next_lf(0) : size;
    while (start < size) {
        const void* cr = std::memchr(data + start, '\r', lf - start);
        const size_t end = cr ? size_t(static_cast<const char*>(cr) - data) : lf;
        line(text.substr(start, end - start));
        start = end + 1 == lf && cr ? lf + 1 : end + 1;  // CR LF ends one line
        if (start > lf && start < size) lf = next_lf(start);
    }
}

// Calls line(text, number) for each line with text of a UTF-8 text, in
// CP437 (a view valid during the call) with its line number from 1, and
// end() after the last line of each paragraph. One buffer serves every
// line, so a text of any length costs no allocation a line, and a
// paragraph of any length no more memory than its longest line.
template <class Line, class End>
void each_paragraph_line(std::string_view utf8, size_t& replaced, Line&& line, End&& end) {
    std::string bytes;
    long number = 0;
    bool open = false;  // a paragraph has begun
    each_line(utf8, [&](std::string_view text) {
        ++number;
        bytes.clear();
        append_import_line(bytes, text, replaced);
        if (bytes.empty()) {  // a blank line
            if (open) end();
            open = false;
            return;
        }
        open = true;
        line(std::string_view(bytes), number);
    });
    if (open) end();
}

// Cards as records appended to records, each with date; whenever they
// reach a block, flush (when given) takes them and empties records.
struct RecordCards {
    std::string& records;
    std::string_view date;
    RecordFlush flush;  // none: the records stay
    bool open = false;

    void start() {
        const size_t at = records.size();
        records.resize(at + card_record_size, ' ');
        std::memcpy(records.data() + at, date.data(), std::min(date.size(), size_t(card_date_size)));
        open = true;
    }
    void line(int slot, std::string_view text, bool marked) {
        if (!open) start();
        put_card_line(records.data() + records.size() - card_record_size, slot, text, marked);
    }
    void end() {
        if (!open) start();
        open = false;
        if (flush && records.size() >= import_record_block) flush(records);
    }
};

// The cards of one note as its lines come: a line longer than a card line
// is wrapped at its last blank, four lines make a card, and a card that the
// next one continues carries the mark, up to import_chain_cards a chain.
struct NoteWrap {
    RecordCards* sink;
    int slot = 0;
    int chained = 0;  // cards of the current chain before this one
    bool ended = false;

    // One line; last tells that no line with text follows in the note.
    void line(std::string_view text, bool last) {
        std::string_view rest = without_trailing_blanks(text);
        do {
            const bool last_piece = last && rest.size() <= kLine;
            const bool marked = slot == card_line_count - 1 && !last_piece && chained < import_chain_cards - 1;
            sink->line(slot, cut_line(rest, marked ? card_marked_line_room : kLine), marked);
            if (++slot == card_line_count) {
                sink->end();
                ended = true;
                slot = 0;
                chained = marked ? chained + 1 : 0;
            }
        } while (!rest.empty());
    }
    // After the note: the card begun, or one blank card for a note without text.
    void finish() {
        if (slot > 0 || !ended) sink->end();
        *this = NoteWrap{sink};
    }
};

}  // namespace

std::string import_line(std::string_view utf8, size_t& replaced) {
    std::string out;
    append_import_line(out, utf8, replaced);
    return out;
}

std::vector<std::string> import_lines(std::string_view utf8, size_t& replaced) {
    std::vector<std::string> lines;
    each_line(utf8, [&](std::string_view line) {
        lines.emplace_back();
        append_import_line(lines.back(), line, replaced);
    });
    return lines;
}

void append_note_records(std::string& records, const std::vector<std::string>& lines, std::string_view date) {
    size_t count = lines.size();
    while (count > 0 && without_trailing_blanks(lines[count - 1]).empty()) --count;
    RecordCards sink{records, date, {}};
    NoteWrap wrap{&sink};
    for (size_t i = 0; i < count; ++i) wrap.line(lines[i], i + 1 == count);
    wrap.finish();
}

void cards_from_text(std::string_view utf8, std::string_view today, bool join_lines, CardImport& result,
                     RecordFlush flush) {
    RecordCards sink{result.records, today, std::move(flush)};
    NoteWrap wrap{&sink};
    std::string held;   // the paragraph's line before the one now read
    std::string prose;  // with join_lines: the paragraph's lines as one
    long first = 0, count = 0;
    each_paragraph_line(
        utf8, result.replaced,
        [&](std::string_view line, long number) {
            if (count == 0) first = number;
            else if (!join_lines) wrap.line(held, false);
            if (join_lines && prose.empty()) {
                prose = line;
            } else if (join_lines) {
                prose += ' ';
                prose += without_leading_blanks(line);
            }
            held.assign(line);
            ++count;
        },
        [&] {
            // The printout continues a card whose last character is "_", whatever put it there.
            if (held.back() == card_continuation_mark) result.underscored.emplace_back(first, first + count - 1);
            wrap.line(join_lines ? prose : held, true);
            wrap.finish();
            prose.clear();
            count = 0;
        });
}

std::vector<Card> note_to_cards(const std::vector<std::string>& lines) {
    std::string records;
    append_note_records(records, lines, "");
    std::vector<Card> cards;
    for (size_t at = 0; at < records.size(); at += card_record_size) cards.push_back(decode_card(records.data() + at));
    return cards;
}

std::vector<std::vector<std::string>> text_paragraphs(std::string_view utf8, size_t& replaced,
                                                      std::vector<long>* first_lines) {
    std::vector<std::vector<std::string>> paragraphs;
    if (first_lines) first_lines->clear();
    bool open = false;
    each_paragraph_line(
        utf8, replaced,
        [&](std::string_view line, long number) {
            if (!open) {
                paragraphs.emplace_back();
                if (first_lines) first_lines->push_back(number);
            }
            open = true;
            paragraphs.back().emplace_back(line);
        },
        [&] { open = false; });
    return paragraphs;
}
