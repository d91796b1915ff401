// Page editor commands: line and page insertion and deletion, the block file
// PAX.ABL and search and replace on the page on screen.
#include "editor/commands.h"

#include <algorithm>

#include "base/errors.h"
#include "base/globals.h"
#include "base/sound.h"
#include "editor/document.h"
#include "editor/find.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

// Carries out the page editor's commands: it asks before text is lost, then shifts, blanks or
// replaces entries in lists whose lines start at index 1. The line, block and replace commands
// change only the page buffer, whose entries must keep the exact page width. The page commands
// shift lines in the document itself, so each has to bring buffer and document back in step, by
// storing before the shift or loading after it. Block file results come back through the shared
// errors state, and the search and replacement texts outlast a command in this global.
EditorTexts editor_texts;

namespace {

constexpr size_t kInputWidth = 27;

// Last line index of the document's pages (the memo's list has more elements).
int document_end(const std::vector<std::string>& document, int lines_per_page, int page_count) {
    // With 1001 elements, 60 lines a page and 10 pages this gives 600, so the page shifts leave
    // elements 601 to 1000 alone.
    return std::min(int(document.size()) - 1, lines_per_page * page_count);
}

bool page_buffer_has_text(const PageEditor& ed) { return lines_have_text(ed.page_buffer, 1, ed.lines_per_page); }

// "ACHTUNG" question of the page commands; true only for the second choice.
bool confirm_page_loss(const std::string& first, const std::string& second, const std::string& keys) {
    play_sound(sound_error);
    // The red colours hold only for this question; restore_colours must run before returning,
    // whatever the answer.
    colours_red(6, 2);
    int answer = 0;
    ask_two_way(6, 24, "ACHTUNG", first, second, keys, answer, program.help_file, "Datenverlust");
    restore_colours();
    return answer == 2;
}

// One input box of search and replace; false unless ended with Enter.
bool ask_text(const PageEditor& ed, const std::string& title, std::string& text) {
    std::string edited = fit_width(text, kInputWidth);
    input_box(ed.top, ed.left, title, edited);
    // The field comes back padded, hence the trimming. The text is stored whichever key ended the
    // box, so callers must test the result before acting on it.
    text = ltrim(rtrim(edited));
    return last_key_code() == key_code(keys::enter);
}

void read_block(PageEditor& ed) {
    int answer = 0;
    ask_two_way(ed.top, ed.left, " ^KR ", "(nein) Seite nicht überschreiben"_cp, "(ja)   Seite überschreiben"_cp, "nj",
                answer, program.help_file, "Datenverlust");
    if (answer == 2) read_block_into_page(ed.page_buffer, ed.width);
}

// A failed write is shown, never the notice that the page was saved.
void write_block(PageEditor& ed) {
    write_page_to_block(ed.page_buffer);
    if (errors.last_error_code != 0) {
        report_file_error(block_file_name(), errors.last_error_code);
        return;
    }
    show_message_box(ed.top, ed.left, " ^KW ", "≡ Seite gesichert ≡"_cp);
    pause_then_close(2);
}

}  // namespace

void insert_page_line(std::vector<std::string>& page, int line, int width) {
    int last = int(page.size()) - 1;
    if (line < 1 || line > last) return;
    // Copies from the bottom up so that no line is overwritten before it has moved: inserting at 2
    // in a, b, c gives a, blank, b, and c is lost.
    for (int k = last; k > line; --k) page[size_t(k)] = page[size_t(k - 1)];
    page[size_t(line)] = std::string(size_t(width), ' ');
}

void delete_page_line(std::vector<std::string>& page, int line, int width) {
    int last = int(page.size()) - 1;
    if (line < 1 || line > last) return;
    // Runs downwards, the opposite order to insertion, because each line takes the one below it;
    // the last line is then free to be blanked.
    for (int k = line; k < last; ++k) page[size_t(k)] = page[size_t(k + 1)];
    page[size_t(last)] = std::string(size_t(width), ' ');
}

bool lines_have_text(const std::vector<std::string>& lines, int first, int last) {
    // Both ends are clamped, so a caller may pass a range that runs past the list; a range left
    // empty counts as no text.
    last = std::min(last, int(lines.size()) - 1);
    for (int k = std::max(first, 0); k <= last; ++k)
        if (!rtrim(lines[size_t(k)]).empty()) return true;
    return false;
}

std::string replace_in_line(const std::string& line, const std::string& search, const std::string& replacement,
                            int width) {
    std::string result = line;
    // An empty search text would be found at every position, so it skips the loop and the line is
    // only fitted to width.
    if (!search.empty()) {
        size_t from = 0;
        for (;;) {
            // Upper-cased afresh on each pass because result has changed; positions found in the
            // copy are used in result, so to_upper must keep the length.
            size_t p = to_upper(result).find(search, from);
            if (p == std::string::npos) break;
            result = result.substr(0, p) + replacement + result.substr(p + search.size());
            // Going on behind the inserted text keeps the loop finite when the replacement
            // contains the search text: AB replaced by xab turns abab into xabab, then from 3 into
            // xabxab.
            from = p + replacement.size();
        }
    }
    return fit_width(result, size_t(std::max(width, 0)));
}

void replace_on_page(std::vector<std::string>& page, const std::string& search, const std::string& replacement,
                     int width) {
    for (size_t k = 1; k < page.size(); ++k) page[k] = replace_in_line(page[k], search, replacement, width);
}

void read_block_into_page(std::vector<std::string>& page, int width) {
    int16_t has_text = 0;
    read_lines(page, block_file_name(), has_text, errors.last_error_code, 1);
    // Lines taken from the file can have another length, and the page buffer needs each one at
    // exactly width.
    for (size_t k = 1; k < page.size(); ++k) page[k] = fit_width(page[k], size_t(width));
}

void write_page_to_block(const std::vector<std::string>& page) {
    int16_t has_text = 0;
    write_lines(page, block_file_name(), has_text, errors.last_error_code, 1);
}

void insert_document_page(std::vector<std::string>& document, int page, int lines_per_page, int page_count) {
    int end = document_end(document, lines_per_page, page_count);
    int start = (page - 1) * lines_per_page + 1;
    if (start < 1 || start > end) return;
    for (int i = end; i >= start + lines_per_page; --i) document[size_t(i)] = document[size_t(i - lines_per_page)];
    for (int i = start; i < start + lines_per_page && i <= end; ++i) document[size_t(i)].clear();
}

void delete_document_page(std::vector<std::string>& document, int page, int lines_per_page, int page_count) {
    int end = document_end(document, lines_per_page, page_count);
    int start = (page - 1) * lines_per_page + 1;
    if (start < 1 || start > end) return;
    for (int i = start; i + lines_per_page <= end; ++i) document[size_t(i)] = document[size_t(i + lines_per_page)];
    // The lower bound start matters when the list ends inside the deleted page; without it, lines
    // of the page before would be cleared too.
    for (int i = std::max(start, end - lines_per_page + 1); i <= end; ++i) document[size_t(i)].clear();
}

int last_text_page(const PageEditor& ed) {
    const std::vector<std::string>& doc = *ed.document;
    int end = document_end(doc, ed.lines_per_page, ed.page_count);
    int shown_first = (ed.shown_page - 1) * ed.lines_per_page + 1;
    int n = 0;
    for (int i = end; i >= 1 && n == 0; --i) {
        int k = i - shown_first + 1;
        bool shown = ed.shown_page >= 1 && k >= 1 && k <= ed.lines_per_page;
        // The shown page is judged by the buffer, since its edits may not be in the document yet.
        const std::string& text =
            shown && size_t(k) < ed.page_buffer.size() ? ed.page_buffer[size_t(k)] : doc[size_t(i)];
        if (!rtrim(text).empty()) n = i;
    }
    // The small addition keeps a page's last line on its page: with 60 lines, n = 60 gives 0.99
    // and page 1, n = 61 gives 1.01 and page 2. Without any text n is 0, which gives page 1.
    return int(n / (ed.lines_per_page + 0.0001)) + 1;
}

// A last line with text that would drop off the page is asked for first; on
// the last line itself the line is only emptied.
void command_insert_line(PageEditor& ed) {
    if (ed.current_line < ed.lines_per_page && lines_have_text(ed.page_buffer, ed.lines_per_page, ed.lines_per_page) &&
        !confirm_page_loss("Zeile nicht einfügen"_cp, "Zeile einfügen (Textverlust letzte Zeile)"_cp, "nZ"))
        return;
    insert_page_line(ed.page_buffer, ed.current_line, ed.width);
}

void command_delete_line(PageEditor& ed) { delete_page_line(ed.page_buffer, ed.current_line, ed.width); }

void command_block(PageEditor& ed) {
    Key k = read_key();
    // The second key counts as a plain letter in either case or with Ctrl held; any other key ends
    // the command without effect.
    char c = upper_char(char(k.ascii));
    if (c == 'R' || k.ascii == ctrl_key('R').ascii) read_block(ed);
    else if (c == 'W' || k.ascii == ctrl_key('W').ascii) write_block(ed);
}

void command_search_replace(PageEditor& ed) {
    Key k = read_key();
    if (upper_char(char(k.ascii)) == 'S' || k.ascii == ctrl_key('S').ascii) return command_find(ed);
    if (upper_char(char(k.ascii)) != 'A' && k.ascii != ctrl_key('A').ascii) return;
    bool ended = ask_text(ed, " Suchbegriff ", editor_texts.editor_search);
    // Upper-cased even if the box was cancelled, because the text is kept and replace_in_line
    // compares it with an upper-cased line.
    editor_texts.editor_search = to_upper(editor_texts.editor_search);
    if (!ended || editor_texts.editor_search.empty()) return;
    if (!ask_text(ed, " Ersetzen durch ", editor_texts.editor_replace) || editor_texts.editor_replace.empty()) return;
    replace_on_page(ed.page_buffer, editor_texts.editor_search, editor_texts.editor_replace, ed.width);
}

void command_insert_page(PageEditor& ed) {
    if (ed.profile == nullptr || ed.profile->notebook_mark != -1) return;
    // Must come first: the shift and the check of the last page both work on the document, not on
    // the buffer.
    store_page(ed);
    int last_first = (ed.page_count - 1) * ed.lines_per_page + 1;
    if (lines_have_text(*ed.document, last_first, last_first + ed.lines_per_page - 1) &&
        !confirm_page_loss("Seite nicht einfügen"_cp, "Seite einfügen (Textverlust letzte Seite)"_cp, "nS"))
        return;
    insert_document_page(*ed.document, ed.current_page, ed.lines_per_page, ed.page_count);
    // The current page is now the empty one, so the buffer must be blank too, or its old text
    // would be stored over it later.
    for (size_t k = 1; k < ed.page_buffer.size(); ++k) ed.page_buffer[k] = std::string(size_t(ed.width), ' ');
}

void command_delete_page(PageEditor& ed) {
    // The buffer is what the user sees, so it decides whether to ask; it is not stored, as its
    // text goes with the page.
    if (page_buffer_has_text(ed) &&
        !confirm_page_loss("Seite nicht löschen"_cp, "Seite löschen (Textverlust)"_cp, "nl"))
        return;
    delete_document_page(*ed.document, ed.current_page, ed.lines_per_page, ed.page_count);
    // Fetches the page that moved up into this place, replacing the deleted text in the buffer.
    load_page(ed);
}
