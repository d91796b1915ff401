// The page editor: one page of a document as a column of fixed-width input
// lines in a framed window, with mouse buttons below it. The page on screen
// lives in page_buffer; the document gets it back on a page change and at
// the end.
#include "editor/editor.h"

#include <algorithm>

#include "base/errors.h"
#include "base/globals.h"
#include "base/open_work.h"
#include "base/sound.h"
#include "editor/commands.h"
#include "editor/document.h"
#include "editor/outside.h"
#include "platform/files/rescue.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/save_failure.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

EditorOutcome editor_outcome;

namespace {

EditorStart next_start;  // for the next run_page_editor

constexpr int kEsc = key_code(keys::esc);

// Field layout of the form, indexed 1..lines_per_page.
struct EditorForm {
    std::vector<int> rows, cols;
    std::vector<std::string> masks;
};

EditorForm make_form(const PageEditor& ed) {
    EditorForm f;
    f.rows.assign(size_t(ed.lines_per_page) + 1, 0);
    f.cols.assign(size_t(ed.lines_per_page) + 1, 0);
    f.masks.assign(size_t(ed.lines_per_page) + 1, std::string());
    for (int k = 1; k <= ed.lines_per_page; ++k) {
        f.rows[size_t(k)] = ed.top + k - 1;
        f.cols[size_t(k)] = ed.left;
        f.masks[size_t(k)] = std::string(size_t(ed.width), 'x');
    }
    return f;
}

// Keys with an ASCII code are listed without a scan code, so that they also
// end the form when they arrive queued without one.
constexpr Key typed(Key k) { return Key{k.ascii, 0}; }

std::string form_exit_keys() {
    const Key list[] = {keys::f1,
                        keys::f2,
                        keys::up,
                        keys::pgup,
                        keys::down,
                        keys::pgdn,
                        typed(keys::enter),
                        keys::ctrl_end,
                        keys::ctrl_pgup,
                        keys::ctrl_pgdn,
                        typed(ctrl_key('N')),
                        typed(ctrl_key('X')),
                        alt_key('N'),
                        alt_key('X'),
                        alt_key('D'),
                        typed(ctrl_key('K')),
                        alt_key('W'),
                        alt_key('E'),
                        typed(ctrl_key('U'))};
    std::string pairs;
    for (Key k : list) pairs += key_pair(k);
    return pairs;
}

void draw_buttons(PageEditor& ed) {
    int row = ed.top + ed.lines_per_page;
    bool paged = ed.page_count > 1;
    draw_button(row, ed.left, "Esc", "Quit", 0, keys::ctrl_end.scan);
    ed.button_count = 1;
    if (paged && ed.width > 27) {
        draw_button(row, ed.left + 8, "", "Bild↑"_cp, 0, keys::pgup.scan);
        draw_button(row, ed.left + 15, "", "Bild↓"_cp, 0, keys::pgdn.scan);
        ed.button_count = 3;
    }
    if (paged && ed.width > 38) {
        draw_button(row, ed.left + 24, "ALT-N", "EinFü"_cp, 0, alt_key('N').scan);
        draw_button(row, ed.left + 31, "ALT-X", "Lösch"_cp, 0, alt_key('X').scan);
        ed.button_count = 5;
    }
    if (paged && ed.width > 46 && ed.data_hook != nullptr) {
        draw_button(row, ed.left + 40, "ALT-D", "Daten", 0, alt_key('D').scan);
        ed.button_count = 6;
    }
}

// The top frame line again first, so that a shorter title leaves nothing behind.
void draw_title(const PageEditor& ed, int frame_attr) {
    std::string box = frame_chars(ed.frame_style);
    if (box.size() > 1) print_at(ed.top - 1, ed.left - 1, std::string(size_t(ed.width + 2), box[1]), frame_attr);
    window_title(2, editor_title_text(ed.title, ed.current_page, ed.page_count), frame_attr);
}

void keep_in_range(PageEditor& ed) {
    ed.current_page = std::clamp(ed.current_page, 1, ed.page_count);
    ed.current_line = std::clamp(ed.current_line, 1, ed.lines_per_page);
}

PageEditor* typing_into = nullptr;  // the editor whose form runs, for its history

// What the form reports of a key typed into the editor's page.
void note_typed_key(int line, Key key, const std::string& before) {
    if (typing_into != nullptr) history_note_key(*typing_into, line, key, before);
}

// A command whose change Ctrl+U can take back.
void changing(PageEditor& ed, void (*command)(PageEditor&)) {
    std::vector<std::string> before = history_before(ed);
    command(ed);
    history_note_change(ed, before);
}

void take_back(PageEditor& ed) {
    if (!history_take_back(ed)) play_sound(sound_error);
}

// One form run over the page; gives the key that ended it.
int edit_page(PageEditor& ed, const EditorForm& form, int frame_attr, int field_attr) {
    set_form_exit_keys(form_exit_keys());
    mouse_limit(ed.top + ed.lines_per_page + 2, ed.left + 1, 1, 1);
    mouse_limit(ed.top, ed.left, ed.lines_per_page + 2, ed.width);
    keep_in_range(ed);
    draw_title(ed, frame_attr);
    if (ed.current_page != ed.shown_page) load_page(ed);
    // The cursor starts at the left of the line; keys typed ahead are kept
    // (pasted text and fast typing arrive ahead of the form).
    set_field_flag(0);
    set_form_page_of_text();
    if (ed.start_column >= 0) set_form_cursor(ed.start_column);
    ed.start_column = -1;
    history_end_run(ed);
    // Reset however the form ends (also by the end of the program).
    struct Typing {
        explicit Typing(PageEditor* ed) {
            typing_into = ed;
            set_form_key_observer(note_typed_key);
        }
        ~Typing() {
            set_form_key_observer(nullptr);
            typing_into = nullptr;
        }
    } typing(&ed);
    {
        // A notch of the wheel moves three lines, as in most editors.
        WheelScope wheel(keys::up, keys::down, 3);
        edit_form(ed.lines_per_page, ed.current_line, form.rows, form.cols, form.masks, ed.page_buffer, field_attr);
    }
    for (size_t k = 1; k < ed.page_buffer.size(); ++k)
        ed.page_buffer[k] = fit_width(ed.page_buffer[k], size_t(ed.width));
    wait_mouse_release();
    int key = last_key_code();
    return key == key_code(keys::ctrl_end) ? kEsc : key;
}

// A page key; in a one-page document it leaves instead.
int turn_page(PageEditor& ed, int target) {
    if (ed.page_count <= 1) return kEsc;
    ed.current_page = target;
    return 0;
}

// Acts on the key that ended the form; gives 27 when the editor is to end.
int act_on_key(PageEditor& ed, int key) {
    switch (key) {
    case key_code(keys::up): ed.current_line = std::max(1, ed.current_line - 1); break;
    case key_code(keys::down):
    case key_code(keys::enter): ed.current_line = std::min(ed.lines_per_page, ed.current_line + 1); break;
    case key_code(keys::pgup): return turn_page(ed, ed.current_page - 1);
    case key_code(keys::pgdn): return turn_page(ed, ed.current_page + 1);
    case key_code(keys::ctrl_pgup): return turn_page(ed, 1);
    case key_code(keys::ctrl_pgdn): return turn_page(ed, last_text_page(ed));
    case key_code(keys::f1): show_help_topic(program.help_file, "Editiermodus", 0); break;
    case key_code(ctrl_key('K')): changing(ed, command_block); break;
    case key_code(alt_key('W')): changing(ed, command_search_replace); break;
    case key_code(ctrl_key('N')): changing(ed, command_insert_line); break;
    case key_code(ctrl_key('X')): changing(ed, command_delete_line); break;
    case key_code(alt_key('N')): changing(ed, command_insert_page); break;
    case key_code(alt_key('X')): changing(ed, command_delete_page); break;
    case key_code(ctrl_key('U')): take_back(ed); break;
    case key_code(alt_key('E')): command_outside_edit(ed); break;
    case key_code(alt_key('D')):
        if (ed.data_hook != nullptr) ed.data_hook(ed);
        break;
    case kEsc: return kEsc;
    default: break;
    }
    return 0;
}

bool same_text(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 1; i < a.size(); ++i)
        if (rtrim(a[i]) != rtrim(b[i])) return false;
    return true;
}

// The lines, or the rest beyond them that another editor gave back.
bool document_changed(const PageEditor& ed) {
    return !same_text(*ed.document, ed.as_given) || ed.tail.replaced.has_value();
}

// The text as its file would hold it, for a rescue file.
std::string file_bytes(const PageEditor& ed) { return document_file_bytes(ed.file_name, *ed.document, ed.tail); }

// The text given up: the caller gets back what it gave or what was loaded.
bool discard_text(PageEditor& ed) {
    *ed.document = ed.as_given;
    editor_outcome.changed = false;
    editor_outcome.discarded = true;
    return true;
}

bool changed_outside(const PageEditor& ed) { return !same_file_stamp(dos_file_stamp(ed.file_name), ed.stamp); }

// Asked when the file was changed from outside since it was loaded: true
// only for the second answer, which overwrites the change.
bool ask_to_overwrite() {
    play_sound(sound_error);
    colours_red(6, 2);
    int answer = 0;
    ask_two_way(6, 24, changed_file_title(), "Beide behalten (Text in Rettungsdatei)", "Datei überschreiben"_cp, "bd",
                answer, program.help_file, "Datenverlust");
    restore_colours();
    return answer == 2;
}

// The text beside a file changed from outside: into a rescue file (its
// lines: the rest of the old file is gone with it), named in a box; when
// no rescue file takes it, the question of the save rule. True when the
// editor may close.
bool keep_both(PageEditor& ed) {
    std::string path;
    FailedSave beside{ed.file_name, 0, "", [&ed] { return editor_rescue_bytes(*ed.document); }};
    SaveVerdict verdict = rescue_or_ask(beside, path);
    if (verdict == SaveVerdict::stay) return false;
    if (verdict == SaveVerdict::discarded) return discard_text(ed);
    editor_outcome.rescue_path = path;
    editor_outcome.kept_outside_change = true;
    report_changed_file(ed.file_name, path);
    return true;
}

// Before the file is overwritten, what the other program wrote goes to a
// rescue file, so that neither text is lost.
void keep_outside_version(const PageEditor& ed) {
    std::string bytes, path;
    if (dos_read_file(ed.file_name, bytes) == 0 && !bytes.empty()) rescue_write(ed.file_name, bytes, path);
}

// Saves a changed document; true when the editor may close. A failure
// follows the save rule (ui/save_failure.h): the editor stays open with the
// text, so that the user can make room and leave again (or export the page
// elsewhere), until the text is in a rescue file or given up.
bool save_on_leaving(PageEditor& ed, SaveFailures& failures) {
    editor_outcome.save_error = 0;
    editor_outcome.rescue_path.clear();
    editor_outcome.discarded = false;
    editor_outcome.kept_outside_change = false;
    if (ed.file_name.empty() || !editor_outcome.changed) return true;
    if (changed_outside(ed)) {
        if (!ask_to_overwrite()) return keep_both(ed);
        keep_outside_version(ed);
    }
    save_document(ed.file_name, *ed.document, ed.tail);
    int16_t err = errors.last_error_code;
    editor_outcome.save_error = err;
    if (err == 0) return true;
    FailedSave save{ed.file_name, err, "", [&ed] { return file_bytes(ed); }};
    switch (after_failed_save(failures, save, editor_outcome.rescue_path)) {
    case SaveVerdict::stay: return false;
    case SaveVerdict::rescued: return true;
    case SaveVerdict::discarded: return discard_text(ed);
    }
    return false;
}

}  // namespace

namespace {

// The editors that run, innermost last: fixed storage, read by a crash
// handler, changed only with the crash signals held back.
constexpr int kMostEditors = 8;
const PageEditor* running_editors[kMostEditors];
int running_count = 0;

struct RunningEditor {
    explicit RunningEditor(const PageEditor& ed) {
        CrashSignalsHeld held;
        if (running_count < kMostEditors) running_editors[running_count] = &ed;
        ++running_count;
    }
    ~RunningEditor() {
        CrashSignalsHeld held;
        --running_count;
    }
    RunningEditor(const RunningEditor&) = delete;
    RunningEditor& operator=(const RunningEditor&) = delete;
};

const PageEditor* editor_on(const std::vector<std::string>& document) {
    for (int i = std::min(running_count, kMostEditors) - 1; i >= 0; --i)
        if (running_editors[i]->document == &document) return running_editors[i];
    return nullptr;
}

// Line i of the document as it stands: the page being typed is in the page buffer.
const std::string& line_as_typed(const PageEditor& ed, size_t i) {
    if (ed.shown_page >= 1) {
        size_t first = size_t(ed.shown_page - 1) * size_t(ed.lines_per_page) + 1;
        if (i >= first && i - first + 1 < ed.page_buffer.size()) {
            if (i - first < size_t(ed.lines_per_page)) return ed.page_buffer[i - first + 1];
        }
    }
    return (*ed.document)[i];
}

bool changed_as_typed(const PageEditor& ed) {
    const std::vector<std::string>& doc = *ed.document;
    if (doc.size() != ed.as_given.size()) return true;
    for (size_t i = 1; i < doc.size(); ++i)
        if (!crash_same_line(line_as_typed(ed, i), ed.as_given[i])) return true;
    return false;
}

bool write_as_typed(const PageEditor& ed, int fd) {
    size_t last = 0;
    for (size_t i = 1; i < ed.document->size(); ++i)
        if (crash_line_has_text(line_as_typed(ed, i))) last = i;
    for (size_t i = 1; i <= last; ++i)
        if (!crash_write_line(fd, line_as_typed(ed, i))) return false;
    return true;
}

// The crash writer of an editor with a file.
bool write_on_crash(const void* work, int fd) {
    const PageEditor& ed = *static_cast<const PageEditor*>(work);
    return fd < 0 ? changed_as_typed(ed) : write_as_typed(ed, fd);
}

}  // namespace

bool editor_crash_changed(const std::vector<std::string>& document) {
    const PageEditor* ed = editor_on(document);
    return ed && changed_as_typed(*ed);
}

bool editor_crash_write(const std::vector<std::string>& document, int fd) {
    const PageEditor* ed = editor_on(document);
    return ed && write_as_typed(*ed, fd);
}

std::string editor_rescue_bytes(const std::vector<std::string>& document) {
    int count = 0, last = 0;
    count_filled_lines(document, count, last, 1);
    std::string bytes;
    for (size_t i = 1; i <= size_t(last) && i < document.size(); ++i) {
        std::string text = rtrim(document[i]);
        bytes += (text.empty() ? std::string(" ") : text) + "\r\n";
    }
    return bytes;
}

namespace {

// The editor's part of an end in order: the page goes back into the
// document, and a changed document with a file is saved as leaving would
// save it, or put into a rescue file whose host path is given. Without a
// file the caller's own guard, made before the editor's, saves the text.
// Nobody can answer now: a file changed from outside stays, the text goes
// beside it.
std::string close_running_editor(PageEditor& ed) {
    store_page(ed);
    if (ed.file_name.empty() || !document_changed(ed)) return {};
    if (changed_outside(ed)) {
        std::string path;
        rescue_write(ed.file_name, editor_rescue_bytes(*ed.document), path);
        return rescued_or_lost(ed.file_name, path);
    }
    save_document(ed.file_name, *ed.document, ed.tail);
    if (errors.last_error_code == 0) return {};
    std::string path;
    rescue_write(ed.file_name, file_bytes(ed), path);
    return rescued_or_lost(ed.file_name, path);
}

}  // namespace

int editor_top_row(int rows, int lines_per_page) {
    int top = (rows - lines_per_page) / 2 - 1;
    return top < 1 ? 2 : top;
}

int editor_left_column(int width) { return (80 - width) / 2 + 1; }

std::string editor_title_text(const std::string& title, int page, int page_count) {
    if (page_count <= 1) return " " + title + " ";
    return " " + title + " / " + std::to_string(page) + " / " + std::to_string(page_count) + " ";
}

void set_editor_start(const EditorStart& start) { next_start = start; }

void store_page(PageEditor& ed) {
    if (ed.shown_page >= 1) copy_page_in(*ed.document, ed.shown_page, ed.lines_per_page, ed.page_buffer);
}

void load_page(PageEditor& ed) {
    copy_page_out(*ed.document, ed.current_page, ed.lines_per_page, ed.width, ed.page_buffer);
    ed.shown_page = ed.current_page;
}

void run_page_editor(const std::string& file_name, const std::string& title, std::vector<std::string>& document,
                     int page_count, int lines_per_page, int width, int frame_style, int shadow, int frame_attr,
                     int inside_attr, int field_attr, OutputProfile& profile, EditorDataHook data_hook) {
    PageEditor ed;
    ed.file_name = file_name;
    ed.title = title;
    ed.document = &document;
    ed.page_count = std::max(page_count, 1);
    ed.lines_per_page = std::max(lines_per_page, 1);
    ed.width = std::max(width, 1);
    ed.profile = &profile;
    ed.data_hook = data_hook;
    ed.frame_style = frame_style;
    ed.top = editor_top_row(screen_rows(), ed.lines_per_page);
    ed.left = editor_left_column(ed.width);
    ed.current_page = next_start.page;
    ed.current_line = next_start.line;
    ed.start_column = next_start.column;
    next_start = EditorStart{};
    if (document.size() < size_t(ed.page_count * ed.lines_per_page) + 1)
        document.resize(size_t(ed.page_count * ed.lines_per_page) + 1);
    EditorForm form = make_form(ed);
    set_field_flag(0);
    open_window(ed.top - 1, ed.left - 2, ed.lines_per_page + 5, ed.width + 4, frame_attr, frame_style, shadow);
    window_colour(inside_attr);
    if (!file_name.empty()) {
        load_document(file_name, document, ed.tail, ed.width);
        ed.stamp = dos_file_stamp(file_name);
    }
    for (size_t i = 1; i < document.size(); ++i)
        if (document[i].size() > size_t(ed.width)) document[i].resize(size_t(ed.width));
    ed.as_given = document;
    // Open work until the editor returns, however it returns; after a crash
    // a document with a file is written as it stands.
    RunningEditor running(ed);
    auto save = [&ed] { return close_running_editor(ed); };
    OpenWorkGuard open_document = file_name.empty()
                                      ? OpenWorkGuard(save)
                                      : OpenWorkGuard(save, file_name, file_name, CrashWriter{write_on_crash, &ed});
    draw_buttons(ed);
    set_help_layout(2, 23);
    SaveFailures failures;
    for (bool leaving = false; !leaving;) {
        int key = 0;
        while (key != kEsc) {
            key = edit_page(ed, form, frame_attr, field_attr);
            colours_magenta(5, 2);
            key = act_on_key(ed, key);
            restore_colours();
            if (ed.current_page != ed.shown_page || key == kEsc) store_page(ed);
        }
        // Saved while the window still stands, so a failure is told over the text.
        // A document left as it was is not written at all.
        editor_outcome.changed = document_changed(ed);
        leaving = save_on_leaving(ed, failures);
    }
    close_window();
    set_screen_lines(25);
    drop_mouse_zones(ed.button_count);
}
