// The chapter menu: the 15 chapters with their titles, the chapter opened in
// the page editor, renaming in place and the remembered chapter.
#include "notebook/notebook.h"

#include <array>
#include <vector>

#include "base/globals.h"
#include "base/open_work.h"
#include "editor/editor.h"
#include "notebook/files.h"
#include "notebook/output.h"
#include "platform/files/rescue.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/error_box.h"
#include "ui/menus.h"
#include "ui/save_failure.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kRenameItem = 17;
constexpr int kQuitItem = 18;
constexpr int kLeave = key_code(keys::esc);
constexpr int kHelp = menu_help;
constexpr int kMenuRow = 3;

// The colours and profile the chapters are edited with.
struct NotebookVisit {
    std::string stem;
    int frame_attr = 0, text_attr = 0, accent_attr = 0;
    OutputProfile* profile = nullptr;
    std::vector<std::string> titles;  // 0 the remembered chapter, 1-15 the titles
    int remembered_chapter = 0;
    std::vector<std::string> titles_as_loaded;  // to tell a change
    int chapter_as_loaded = 0;
};

// The titles file as it would stand: the chapter number, then the titles.
std::string titles_rescue_bytes(const std::vector<std::string>& titles) {
    return rtrim(titles[0]) + "\r\n" + editor_rescue_bytes(titles);
}

constexpr char chapter_letter(int n) { return n <= 9 ? char('0' + n) : char('A' + n - 10); }

// The chapters 1-9 and A-F, each its own key (their titles come with each
// showing), then the two fixed items.
constexpr std::array<MenuItem, chapter_count + 3> kChapterMenu = [] {
    std::array<MenuItem, chapter_count + 3> items{};
    for (int n = 1; n <= chapter_count; ++n) items[size_t(n - 1)] = {n, chapter_letter(n), ' ', ""};
    items[chapter_count] = {chapter_count + 1, '-', ' ', ""};
    items[chapter_count + 1] = {kRenameItem, 'K', ' ', "Kapitelbezeichnungen ändern"_cpv};
    items[chapter_count + 2] = {kQuitItem, 'Q', ' ', "Quit"};
    return items;
}();
static_assert(menu_numbered(kChapterMenu));

int read_choice(NotebookVisit& v) {
    if (menu_choice >= 1 && menu_choice < 16) v.remembered_chapter = menu_choice;
    int choice = read_menu_protocol();
    return choice == menu_leave || choice == kQuitItem ? kLeave : choice;
}

void open_chapter(NotebookVisit& v, int n) {
    set_screen_lines(50);
    int lines = lines_per_page_for_rows(screen_rows());
    std::vector<std::string> chapter_lines(size_t(pages_per_chapter * lines) + 1);
    std::string number = std::to_string(n);
    run_page_editor(chapter_file_name(v.stem, n), number + ". " + v.titles[size_t(n)], chapter_lines, pages_per_chapter,
                    lines, page_width, program.mono_display ? 6 : 2, 2, v.frame_attr, v.text_attr, v.accent_attr,
                    *v.profile, run_output_menu);
}

std::string rename_exit_keys() {
    return key_pair(keys::f1) + key_pair(keys::up) + key_pair(keys::down) + key_pair(keys::pgup);
}

// Edits the titles in the open menu until Esc or the mouse cell.
void rename_chapters(NotebookVisit& v, int row, int col) {
    const std::string mask(chapter_title_length, 'x');
    mouse_limit(row + 19, col + 2, 1, 1);
    add_mouse_zone(row + 19, col + 2, 1, 1, 0, keys::pgup.scan);
    int i = 1, key = 0;
    while (key != kLeave) {
        set_form_exit_keys(rename_exit_keys());
        set_field_flag(0);  // cursor at the start of the title, typed-ahead keys kept
        // Edited in place, so that an end in order finds what is typed so far.
        std::string& title = v.titles[size_t(i)];
        title = fit_width(title, chapter_title_length);
        edit_field(row + i, col + 5, mask, title, v.accent_attr);
        title = rtrim(title);
        bool up = last_key() == keys::up;
        i = up ? (i == 1 ? chapter_count : i - 1) : (i == chapter_count ? 1 : i + 1);
        key = last_key_code();
        if (key == key_code(keys::pgup)) key = kLeave;
        wait_mouse_release();
        if (last_key() == keys::f1) show_help(program.help_file, "Editiermodus", 0);
    }
    drop_mouse_zones(1);
}

// One showing of the menu; gives the action, kLeave to leave.
int menu_pass(NotebookVisit& v) {
    // The queued Down keys come before whatever the user typed ahead.
    preselect_menu_item(0, v.remembered_chapter);
    std::string items = chapter_menu_items(v.titles);
    set_menu_exit_keys(menu_module_keys());
    int col = 36, quit_no = 0;
    prepare_menu_mouse(kMenuRow, col, items, quit_no);
    popup_menu(kMenuRow, col, " Notizbuch ", items);
    int choice = read_choice(v);
    if (choice == kHelp) show_help_topic(program.help_file, v.profile->module_title, 0);
    else if (choice >= 1 && choice <= chapter_count) open_chapter(v, choice);
    else if (choice == kRenameItem) rename_chapters(v, kMenuRow, col);
    close_menu();
    return choice;
}

bool titles_changed(const NotebookVisit& v) {
    if (v.remembered_chapter != v.chapter_as_loaded) return true;
    for (size_t n = 1; n <= size_t(chapter_count); ++n)
        if (rtrim(v.titles[n]) != rtrim(v.titles_as_loaded[n])) return true;
    return false;
}

// The program has to end while the menu is up (a chapter or the renaming
// open in it, too): changed titles are saved as leaving would save them,
// or, when that fails, go to a rescue file whose host path is given.
std::string close_titles_in_order(const NotebookVisit& v) {
    if (!titles_changed(v)) return {};
    std::vector<std::string> titles = v.titles;
    if (save_titles(v.stem, titles, v.remembered_chapter) == 0) return {};
    std::string path;
    rescue_write(titles_file_name(v.stem), titles_rescue_bytes(titles), path);
    return rescued_or_lost(titles_file_name(v.stem), path);
}

// Saves the titles when the menu is left; true when it may close. Changed
// titles that the file did not take follow the save rule
// (ui/save_failure.h); unchanged ones lose nothing and are only told.
bool save_on_leaving(NotebookVisit& v, SaveFailures& failures) {
    std::vector<std::string> titles = v.titles;
    int16_t err = save_titles(v.stem, titles, v.remembered_chapter);
    if (err == 0) return true;
    const std::string file = titles_file_name(v.stem);
    if (!titles_changed(v)) {
        report_file_error(file, err);
        return true;
    }
    std::string path;
    FailedSave save{file, err, "", [&titles] { return titles_rescue_bytes(titles); }};
    return after_failed_save(failures, save, path) != SaveVerdict::stay;
}

}  // namespace

std::string chapter_menu_items(const std::vector<std::string>& titles) {
    return menu_items_text(kChapterMenu, [&](int n) {
        std::string title = size_t(n) < titles.size() ? titles[size_t(n)] : std::string();
        // "<" and ">" would start items of their own; the file keeps them.
        std::erase_if(title, [](char ch) { return ch == '<' || ch == '>'; });
        return chapter_letter(n) + (". " + title);
    });
}

void run_notebook_chapter(const std::string& stem, int frame_attr, int text_attr, int accent_attr,
                          OutputProfile& profile, int chapter, int page, int line, int column) {
    if (chapter < 1 || chapter > chapter_count) return;
    NotebookVisit v;
    v.stem = stem;
    v.frame_attr = frame_attr;
    v.text_attr = text_attr;
    v.accent_attr = accent_attr;
    v.profile = &profile;
    load_titles(stem, v.titles, v.remembered_chapter);
    set_editor_start(EditorStart{page, line, column});
    open_chapter(v, chapter);
    set_screen_lines(25);
}

int notebook_lines_per_page() { return lines_per_page_for_rows(screen_rows_for(50)); }

namespace {

// After a crash, with plain system calls: changed titles as the rescue
// file of close_titles_in_order holds them.
bool write_titles_on_crash(const void* work, int fd) {
    const NotebookVisit& v = *static_cast<const NotebookVisit*>(work);
    size_t last = 0;
    bool changed = false;
    for (size_t n = 1; n <= size_t(chapter_count) && n < v.titles.size(); ++n) {
        if (crash_line_has_text(v.titles[n])) last = n;
        if (n < v.titles_as_loaded.size() && !crash_same_line(v.titles[n], v.titles_as_loaded[n])) changed = true;
    }
    if (fd < 0) return changed;
    if (!crash_write_line(fd, v.titles[0])) return false;
    for (size_t n = 1; n <= last; ++n)
        if (!crash_write_line(fd, v.titles[n])) return false;
    return true;
}

}  // namespace

void run_notebook_menu(const std::string& stem, int frame_attr, int text_attr, int accent_attr,
                       OutputProfile& profile) {
    NotebookVisit v;
    v.stem = stem;
    v.frame_attr = frame_attr;
    v.text_attr = text_attr;
    v.accent_attr = accent_attr;
    v.profile = &profile;
    load_titles(stem, v.titles, v.remembered_chapter);
    v.titles_as_loaded = v.titles;
    v.chapter_as_loaded = v.remembered_chapter;
    // The titles are open work while the menu is up, however it returns.
    const std::string file = titles_file_name(stem);
    OpenWorkGuard open_titles([&v] { return close_titles_in_order(v); }, file, file,
                              CrashWriter{write_titles_on_crash, &v});
    SaveFailures failures;
    do {
        while (menu_pass(v) != kLeave) {}
    } while (!save_on_leaving(v, failures));
    set_screen_lines(25);
}
