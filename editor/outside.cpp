// The page editor's way out to the user's editor and back: the document as
// UTF-8 in a private file that is removed however the command ends, the
// editor run with the terminal lent to it, and what it left read back into
// the document. The running editor keeps the data directory's lock.
#include "editor/outside.h"

#include <algorithm>

#include "base/globals.h"
#include "base/sound.h"
#include "editor/history.h"
#include "platform/files/rescue.h"
#include "platform/process/process.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr size_t kTabWidth = 8;
constexpr double kNoticeSeconds = 1.0;

// The text's lines: LF ends them, a CR before it goes; a last line without
// LF counts, an empty one after the last LF does not.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// One line of UTF-8 in CP437, tabs expanded, trailing blanks removed.
std::string cp437_line(std::string_view utf8, size_t& replaced) {
    std::string out;
    size_t missing = 0;
    for (size_t from = 0;;) {
        const size_t tab = utf8.find('\t', from);
        cp437::append_utf8_nearest(out, utf8.substr(from, tab == std::string_view::npos ? tab : tab - from), replaced,
                                   missing);
        if (tab == std::string_view::npos) break;
        do out += ' ';
        while (out.size() % kTabWidth != 0);
        from = tab + 1;
    }
    return rtrim(out);
}

// The pages of the text, each its lines in CP437 at most width wide.
std::vector<std::vector<std::string>> text_pages(std::string_view utf8, size_t width, OutsideTake& take) {
    std::vector<std::vector<std::string>> pages(1);
    for (std::string_view line : split_lines(utf8)) {
        if (!line.empty() && line.front() == '\f') {
            for (; !line.empty() && line.front() == '\f'; line.remove_prefix(1)) pages.emplace_back();
            if (rtrim(line).empty()) continue;
        }
        std::string text = cp437_line(line, take.replaced);
        if (text.size() > width) ++take.wrapped;
        for (std::string& piece : wrap_line(text, width)) pages.back().push_back(std::move(piece));
    }
    return pages;
}

std::string count_text(size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A box over the editor that says why nothing changed, until a key.
void tell(const PageEditor& ed, const std::string& text, bool error) {
    if (error) play_sound(sound_error);
    colours_red(6, 2);
    show_message_box(ed.top + 2, ed.left + 4, " Externer Editor ", text);
    read_key();
    close_window();
    restore_colours();
}

// The notice on the top row for a second; a key ends it and is kept.
void show_notice(const std::string& text) {
    const std::string saved = save_screen(1, 1, 1, 80);
    fill_area(1, 1, 1, 80, ' ', colours.bar_attr);
    print_centered(1, 1, 80, " " + text + " ", colours.bar_attr);
    wait_key_or_timeout(kNoticeSeconds);
    restore_screen(1, 1, saved);
}

// The editor's name as the box shows it.
std::string editor_name(const std::vector<std::string>& words) {
    std::string name;
    for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
    return cp437::from_utf8(name);
}

// The private file goes however the command ends.
struct PrivateFile {
    std::string path;
    PrivateFile() = default;
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;
    ~PrivateFile() { private_file_remove(path); }
};

std::string base_of(const std::string& dos_name) {
    size_t slash = dos_name.find_last_of("\\/:");
    return slash == std::string::npos ? dos_name : dos_name.substr(slash + 1);
}

// A text too long for the document's pages is not taken; what the user
// wrote goes to a rescue file, named in the box.
void refuse_long_text(const PageEditor& ed, const std::string& utf8) {
    std::string path;
    const std::string pages = count_text(size_t(ed.page_count), "Seite", "Seiten");
    std::string text = "≡ Der Text ist länger als "_cp + pages + " zu je "_cp + std::to_string(ed.lines_per_page) +
                       " Zeilen; ≡ nichts wurde übernommen. ≡"_cp;
    if (rescue_write(base_of(ed.file_name), utf8, path) == 0)
        text += "Er liegt in ≡ "_cp + cp437::from_utf8(path) + " ≡";
    tell(ed, text, true);
}

// The taken lines into the document; the editor shows the first line that
// changed.
void take_into_document(PageEditor& ed, const OutsideTake& take) {
    std::vector<std::string>& doc = *ed.document;
    size_t first = 0;
    for (size_t i = 1; i < take.lines.size() && i < doc.size(); ++i) {
        if (first == 0 && rtrim(doc[i]) != take.lines[i]) first = i;
        doc[i] = take.lines[i];
    }
    if (first > 0) {
        ed.current_page = int(first - 1) / ed.lines_per_page + 1;
        ed.current_line = int(first - 1) % ed.lines_per_page + 1;
    }
    load_page(ed);
}

// A chapter's file goes on past its pages' lines (its list is every page's
// lines): what lies beyond travels as further pages. A memo's list holds
// its stamp after the page, so nothing goes past its page.
bool carries_rest(const PageEditor& ed) {
    return ed.page_count > 1 && ed.document->size() == size_t(ed.page_count * ed.lines_per_page) + 1;
}

}  // namespace

std::vector<std::string> wrap_line(std::string_view line, size_t width) {
    std::vector<std::string> pieces;
    width = std::max<size_t>(width, 1);
    while (line.size() > width) {
        size_t cut = width;
        if (line[width] != ' ') {
            size_t blank = line.rfind(' ', width - 1);
            if (blank != std::string_view::npos && !rtrim(line.substr(0, blank)).empty()) cut = blank;
        }
        pieces.push_back(rtrim(line.substr(0, cut)));
        size_t next = line.find_first_not_of(' ', cut);
        line = next == std::string_view::npos ? std::string_view() : line.substr(next);
    }
    if (!line.empty() || pieces.empty()) pieces.emplace_back(line);
    return pieces;
}

std::string outside_text(const std::vector<std::string>& document, int page_count, int lines_per_page,
                         const std::vector<std::string>& beyond) {
    const size_t per_page = size_t(std::max(lines_per_page, 1));
    const size_t room = size_t(std::max(page_count, 1)) * per_page;
    auto line_at = [&](size_t i) -> std::string {  // i from 1
        if (i <= room) return i < document.size() ? rtrim(document[i]) : std::string();
        return i - room - 1 < beyond.size() ? rtrim(beyond[i - room - 1]) : std::string();
    };
    const size_t pages = size_t(std::max(page_count, 1)) + (beyond.size() + per_page - 1) / per_page;
    std::string text;
    for (size_t p = 1; p <= pages; ++p) {
        if (p > 1) text += "\f\n";
        const size_t first = (p - 1) * per_page + 1, end = first + per_page;
        size_t last = first;  // one past the page's last line with text
        for (size_t i = first; i < end; ++i)
            if (!line_at(i).empty()) last = i + 1;
        for (size_t i = first; i < last; ++i) text += cp437::to_utf8(line_at(i)) + "\n";
    }
    return text;
}

OutsideTake take_outside_text(std::string_view utf8, int page_count, int lines_per_page, int width) {
    OutsideTake take;
    const size_t per_page = size_t(std::max(lines_per_page, 1));
    std::vector<std::string> flowing;  // the document's lines from 1, page by page
    for (std::vector<std::string>& page : text_pages(utf8, size_t(std::max(width, 1)), take)) {
        const size_t pages = std::max<size_t>(1, (page.size() + per_page - 1) / per_page);
        if (page.size() > per_page) take.moved += page.size() - per_page;
        page.resize(pages * per_page);
        for (std::string& line : page) flowing.push_back(std::move(line));
    }
    const size_t room = size_t(std::max(page_count, 1)) * per_page;
    take.lines.assign(room + 1, std::string());
    for (size_t i = 0; i < flowing.size() && i < room; ++i) take.lines[i + 1] = std::move(flowing[i]);
    size_t last = flowing.size();
    while (last > room && flowing[last - 1].empty()) --last;
    for (size_t i = room; i < last; ++i) take.beyond.push_back(std::move(flowing[i]));
    return take;
}

std::string outside_take_notice(const OutsideTake& take) {
    std::vector<std::string> parts;
    if (take.replaced) parts.push_back(count_text(take.replaced, "Zeichen ersetzt", "Zeichen ersetzt"));
    if (take.wrapped) parts.push_back(count_text(take.wrapped, "Zeile umbrochen", "Zeilen umbrochen"));
    if (take.moved)
        parts.push_back(count_text(take.moved, "Zeile auf die nächste Seite"_cp, "Zeilen auf die nächste Seite"_cp));
    if (parts.empty()) return "Text übernommen"_cp;
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text;
}

void command_outside_edit(PageEditor& ed) {
    if (ed.file_name.empty()) {
        play_sound(sound_error);
        return;
    }
    std::vector<std::string> before = history_before(ed);
    const bool takes_rest = carries_rest(ed);
    const std::vector<std::string> rest =
        takes_rest ? document_tail_lines(ed.file_name, ed.tail) : std::vector<std::string>();
    const std::string text = outside_text(*ed.document, ed.page_count, ed.lines_per_page, rest);
    PrivateFile file;
    if (int err = private_file_write(base_of(ed.file_name), text, file.path)) {
        report_file_error(cp437::from_utf8(rescue_dir()), int16_t(err));
        return;
    }
    const std::vector<std::string> words = user_editor_words();
    const EditorRun run = run_user_editor(words, file.path);
    const std::string name = "»"_cp + editor_name(words) + "«"_cp;
    if (!run.started)
        return tell(ed, "≡ Der Editor "_cp + name + " ist nicht zu finden. ≡ ($VISUAL, $EDITOR, sonst vi) ≡"_cp, true);
    if (run.status != 0) {
        std::string how =
            run.signal ? "durch Signal " + std::to_string(run.signal) : "mit Status " + std::to_string(run.status);
        return tell(ed, "≡ Der Editor "_cp + name + " endete " + how + ": ≡ nichts wurde übernommen. ≡"_cp, true);
    }
    std::string after;
    if (int err = private_file_read(file.path, after))
        return report_file_error(cp437::from_utf8(file.path), int16_t(err));
    if (after == text) return tell(ed, "≡ Der Text wurde nicht geändert. ≡"_cp, false);
    OutsideTake take = take_outside_text(after, ed.page_count, ed.lines_per_page, ed.width);
    if (!take.beyond.empty() && !takes_rest) return refuse_long_text(ed, after);
    take_into_document(ed, take);
    const bool step_made = history_note_change(ed, before);
    if (takes_rest && take.beyond != rest) {
        const DocumentTail old_rest = ed.tail;
        replace_document_tail(ed.tail, take.beyond);
        history_note_tail(ed, step_made, old_rest);
    }
    show_notice(outside_take_notice(take));
}
