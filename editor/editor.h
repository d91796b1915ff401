// The page editor: documents of fixed-size pages edited one page at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/document.h"
#include "editor/find.h"
#include "editor/history.h"
#include "platform/files/dos.h"
#include "print/profile.h"

struct PageEditor;

// What Alt+D and the "Daten" button do: a menu of the caller's own on the
// running editor (the notebook installs its output menu). The editor knows
// no module; without a hook there is no button and Alt+D does nothing.
using EditorDataHook = void (*)(PageEditor& ed);

// The editor while it runs. The caller's data hook and the commands work on it.
struct PageEditor {
    std::string file_name;  // empty when the caller loads and saves
    std::string title;
    std::vector<std::string>* document = nullptr;  // lines 1..page_count*lines_per_page
    int page_count = 1;
    int lines_per_page = 15;
    int width = 66;
    std::vector<std::string> page_buffer;  // 1..lines_per_page, each exactly width long
    int current_page = 1;
    int current_line = 1;
    int shown_page = 0;  // page held in page_buffer
    int top = 4;         // screen row of line 1
    int left = 8;        // screen column of the lines
    OutputProfile* profile = nullptr;
    EditorDataHook data_hook = nullptr;  // Alt+D, from the caller
    DocumentTail tail;                   // where the file goes on beyond the document's lines
    int button_count = 0;                // buttons drawn, each with a mouse zone
    int frame_style = 2;                 // of the window, for redrawing under the title
    std::vector<std::string> as_given;   // the document after loading, to tell a change
    EditorHistory history;               // the changes Ctrl+U takes back
    EditorHit last_hit;                  // where Alt+W S found last_hit_term
    std::string last_hit_term;
    int start_column = -1;  // the next pass's cursor column in its line, -1 the line's start
    FileStamp stamp;        // the file as loaded, to tell a change from outside
};

struct EditorOutcome {
    int16_t save_error = 0;            // error of the file save when the editor was last left; 0: saved or no file
    bool changed = false;              // the document differs from what the editor was given or loaded
    std::string rescue_path;           // where the text went when it could not be saved (host path), else empty
    bool discarded = false;            // neither file nor rescue took the text and the user gave it up
    bool kept_outside_change = false;  // the file was changed from outside and kept; the text is in rescue_path
};
extern EditorOutcome editor_outcome;

// While it runs, the editor's document is open work (base/open_work.h): an
// end in order puts the page back into the document and saves a changed
// document with a file as leaving would, or puts it into a rescue file. A
// caller without a file (the card file) holds its own guard for the text.

// The document's text as a rescue file holds it: its lines up to the last
// with text, CR LF.
std::string editor_rescue_bytes(const std::vector<std::string>& document);

// For a crash writer (base/open_work.h) of a caller without a file: whether
// the running editor on document has changed it, and its text as
// editor_rescue_bytes has it, the page being typed included, written to fd
// with plain system calls. False when no editor runs on document.
bool editor_crash_changed(const std::vector<std::string>& document);
bool editor_crash_write(const std::vector<std::string>& document, int fd);

// Arguments in the order of the callers: file, title, document, page count,
// lines per page, width, frame style, shadow, frame colour, inside colour,
// field colour, profile, and the caller's Alt+D hook (none for the memo and
// the card file).
void run_page_editor(const std::string& file_name, const std::string& title, std::vector<std::string>& document,
                     int page_count, int lines_per_page, int width, int frame_style, int shadow, int frame_attr,
                     int inside_attr, int field_attr, OutputProfile& profile, EditorDataHook data_hook = nullptr);

// Where the next run_page_editor opens: the page, the line of the page and
// the cursor's column in it (from 0; -1 the line's start). That run takes
// it; the one after opens on page 1, line 1 again.
struct EditorStart {
    int page = 1, line = 1, column = -1;
};
void set_editor_start(const EditorStart& start);

// page_buffer <-> document: store_page writes the buffer back as the shown
// page, load_page fills it from the current page and makes that the shown one.
void store_page(PageEditor& ed);
void load_page(PageEditor& ed);

// Top row and left column of the lines for a screen of rows rows.
int editor_top_row(int rows, int lines_per_page);
int editor_left_column(int width);
// The frame title: " title / page / count " or " title ".
std::string editor_title_text(const std::string& title, int page, int page_count);
