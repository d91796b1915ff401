// The editor's history of changes: steps of document lines, noted after a
// command by comparing the document with its copy from before, and while
// typing from the keys the form reports.
#include "editor/history.h"

#include <algorithm>

#include "editor/editor.h"
#include "ui/text.h"

namespace {

// Records and takes back changes to the open document as steps of old line texts in ed.history. A
// command is bracketed by history_before and history_note_change, which compares the two states;
// typing reaches history_note_key one key at a time, which stores a step only at a run's first
// real change. history_take_back pops the newest step and writes its lines over the document.
enum RunKind { kNoRun = 0, kTyping = 1, kDeleting = 2 };

int run_kind_of(Key k) {
    if (k.ascii >= 32 && k.ascii != 127) return kTyping;
    if (k.ascii == keys::backspace.ascii || (k.ascii == 0 && k.scan == keys::del.scan)) return kDeleting;
    return kNoRun;
}

void push_step(EditorHistory& h, HistoryStep step) {
    if (h.steps.size() >= editor_history_steps) h.steps.pop_front();
    h.steps.push_back(std::move(step));
}

}  // namespace

std::vector<std::string> history_before(PageEditor& ed) {
    store_page(ed);
    return *ed.document;
}

bool history_note_change(PageEditor& ed, const std::vector<std::string>& before) {
    history_end_run(ed);
    store_page(ed);
    const std::vector<std::string>& after = *ed.document;
    const size_t n = std::min(before.size(), after.size());
    size_t first = 1;
    while (first < n && before[first] == after[first]) ++first;
    if (first >= n) return false;
    size_t last = n - 1;
    while (last > first && before[last] == after[last]) --last;
    HistoryStep step;
    step.first = int(first);
    step.lines.assign(before.begin() + long(first), before.begin() + long(last) + 1);
    push_step(ed.history, std::move(step));
    return true;
}

void history_note_key(PageEditor& ed, int line, Key key, const std::string& before) {
    EditorHistory& h = ed.history;
    const int kind = run_kind_of(key);
    if (kind != h.run_kind || kind == kNoRun) {
        h.run_kind = kind;
        h.run_noted = false;
    }
    // A key that left its line as it was makes no step, and the run stays open for one from a
    // later key.
    if (line < 1 || size_t(line) >= ed.page_buffer.size() || ed.page_buffer[size_t(line)] == before) return;
    if (h.run_noted || ed.shown_page < 1) return;
    HistoryStep step;
    step.first = (ed.shown_page - 1) * ed.lines_per_page + line;
    step.lines.push_back(rtrim(before));
    push_step(h, std::move(step));
    h.run_noted = kind != kNoRun;
}

void history_end_run(PageEditor& ed) {
    ed.history.run_kind = kNoRun;
    ed.history.run_noted = false;
}

void history_note_tail(PageEditor& ed, bool step_made, const DocumentTail& before) {
    EditorHistory& h = ed.history;
    // With no line step to join, an empty one carries the tail alone.
    if (!step_made || h.steps.empty()) push_step(h, HistoryStep{});
    h.steps.back().tail = before;
}

bool history_take_back(PageEditor& ed) {
    history_end_run(ed);
    EditorHistory& h = ed.history;
    if (h.steps.empty()) return false;
    HistoryStep step = std::move(h.steps.back());
    h.steps.pop_back();
    // Must precede the restoring below, or the page's newer text would overwrite the old lines.
    store_page(ed);
    std::vector<std::string>& doc = *ed.document;
    for (size_t i = 0; i < step.lines.size() && size_t(step.first) + i < doc.size(); ++i)
        doc[size_t(step.first) + i] = step.lines[i];
    if (step.tail) ed.tail = *step.tail;
    ed.current_page = std::clamp((step.first - 1) / ed.lines_per_page + 1, 1, ed.page_count);
    ed.current_line = (step.first - 1) % ed.lines_per_page + 1;
    // Refills page_buffer, so that the next store_page does not undo the restoring.
    load_page(ed);
    return true;
}
