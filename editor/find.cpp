// The editor's search over the whole document. The page on screen goes back
// into the document first, so the search sees what the user sees.
#include "editor/find.h"

#include <algorithm>

#include "base/sound.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr size_t kInputWidth = 27;  // as the replace's box

// The term in the replace's box; false unless it was ended with Enter and holds a term.
bool ask_term(const PageEditor& ed) {
    std::string edited = fit_width(editor_texts.editor_search, kInputWidth);
    input_box(ed.top, ed.left, " Suchbegriff ", edited);
    editor_texts.editor_search = to_upper(ltrim(rtrim(edited)));
    return last_key_code() == key_code(keys::enter) && !editor_texts.editor_search.empty();
}

void tell_nothing_found(const PageEditor& ed) {
    play_sound(sound_error);
    show_message_box(ed.top, ed.left, "", "≡ Es wurde nichts gefunden! ≡"_cp);
    wait_key_or_timeout(1.0);  // a key shortens the wait and is kept
    close_window();
}

// One character after the last hit of the same term, else the cursor.
EditorHit search_start(const PageEditor& ed) {
    if (ed.last_hit.page > 0 && ed.last_hit_term == editor_texts.editor_search)
        return EditorHit{ed.last_hit.page, ed.last_hit.line, ed.last_hit.column + 1};
    return EditorHit{ed.current_page, ed.current_line, last_form_cursor()};
}

}  // namespace

EditorHit find_in_document(const std::vector<std::string>& document, int lines_per_page, int page_count,
                           const std::string& upper_term, EditorHit from) {
    if (upper_term.empty() || lines_per_page < 1 || from.page < 1) return {};
    const int end = std::min(int(document.size()) - 1, lines_per_page * page_count);
    size_t column = size_t(std::max(from.column, 0));
    for (int i = (from.page - 1) * lines_per_page + std::max(from.line, 1); i <= end; ++i, column = 0) {
        const std::string& line = document[size_t(i)];
        if (column >= line.size()) continue;
        size_t at = to_upper(line).find(upper_term, column);
        if (at != std::string::npos)
            return EditorHit{(i - 1) / lines_per_page + 1, (i - 1) % lines_per_page + 1, int(at)};
    }
    return {};
}

void command_find(PageEditor& ed) {
    if (!ask_term(ed)) return;
    store_page(ed);
    EditorHit hit =
        find_in_document(*ed.document, ed.lines_per_page, ed.page_count, editor_texts.editor_search, search_start(ed));
    if (hit.page == 0) {
        tell_nothing_found(ed);
        ed.start_column = last_form_cursor();  // the cursor stays where it was
        return;
    }
    ed.last_hit = hit;
    ed.last_hit_term = editor_texts.editor_search;
    ed.current_page = hit.page;
    ed.current_line = hit.line;
    ed.start_column = hit.column;
}
