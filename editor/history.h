// Taking changes back (Ctrl+U): while a document is open, each change is
// kept as the document's lines it changed, as they were before. Typed and
// deleted characters count as runs: a run of one kind of key on one line is
// one step, and any other key ends it.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "editor/document.h"
#include "platform/terminal/keys.h"

struct PageEditor;

// The most steps kept; the oldest goes first.
inline constexpr size_t editor_history_steps = 200;

// One change: document lines first, first + 1, ... as they were before it.
struct HistoryStep {
    int first = 1;
    std::vector<std::string> lines;
    std::optional<DocumentTail> tail;  // the rest beyond the lines as it was, when the change took it too
};

struct EditorHistory {
    std::deque<HistoryStep> steps;  // oldest first
    int run_kind = 0;               // kind of the keys of the run being typed, 0 none
    bool run_noted = false;         // the run has its step already
};

// The document as it stands before a command, the page on screen in it.
std::vector<std::string> history_before(PageEditor& ed);
// After the command: the lines that differ from before become one step
// (none when the command changed nothing); true when it made one.
bool history_note_change(PageEditor& ed, const std::vector<std::string>& before);
// A key the form's field took on line line of the page; before is the
// line's text before the key.
void history_note_key(PageEditor& ed, int line, Key key, const std::string& before);
// The next key starts a new run.
void history_end_run(PageEditor& ed);
// The change just noted also replaced the rest beyond the lines, which
// was before as given: it goes back with the same step.
void history_note_tail(PageEditor& ed, bool step_made, const DocumentTail& before);
// Takes the last step back and shows its page with the cursor on the first
// line it changes; false when nothing is left to take back.
bool history_take_back(PageEditor& ed);
