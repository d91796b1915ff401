// The notebook's output menu: printing and plain-text export of pages and chapters.
//
// A chapter print is one printer job. Pages share a sheet while enough of it
// is left; otherwise the rest of the sheet is fed out first.
#include "notebook/output.h"

#include <algorithm>

#include "base/data_dir.h"
#include "base/errors.h"
#include "base/globals.h"
#include "editor/editor.h"
#include "platform/files/dos.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "print/engine.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

NotebookOutput notebook_output;

namespace {

constexpr int kPathWidth = 54;
constexpr int kMinSharedSheet = 60;  // sheets this long are shared by pages
constexpr int kMinLinesLeft = 20;    // below the top margin, for a page to start

// The editor's profile; an editor without one prints with no layout at all.
const OutputProfile& profile_of(const PageEditor& ed) {
    static const OutputProfile none;
    return ed.profile ? *ed.profile : none;
}

// A page title opens its block: the top margin and the start codes, but no
// end codes and no filling of the sheet, which the text after it does.
OutputProfile header_layout(const OutputProfile& p) {
    OutputProfile h = p;
    h.page_length = 0;
    h.end_codes.clear();
    h.frame_style = 0;
    return h;
}

// The text under a page title: no top margin again; the sheet is filled only
// when a single page is printed.
OutputProfile text_layout(const OutputProfile& p, bool fill_sheet) {
    OutputProfile t = p;
    t.top_margin = 0;
    t.frame_style = 0;
    if (!fill_sheet) t.page_length = 0;
    return t;
}

// Index 1 the page title, index 2 the rule under it.
std::vector<std::string> page_header(const PageEditor& ed, int page) {
    std::string title = ed.title;
    if (ed.page_count > 1) title += " / " + std::to_string(page) + " / " + std::to_string(ed.page_count);
    return {std::string(), title, std::string(size_t(std::max(ed.width, 0)), char(205))};
}

void print_header(const std::vector<std::string>& header, const OutputProfile& p) {
    print_lines(header, false, 1, 2, 0, header_layout(p));
}

bool is_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Position within page p of its last line with text, 0 for an empty page.
int last_text_line(const PageEditor& ed, int page) {
    const std::vector<std::string>& doc = *ed.document;
    int base = (page - 1) * ed.lines_per_page;
    for (int k = ed.lines_per_page; k >= 1; --k) {
        size_t i = size_t(base + k);
        if (i < doc.size() && !is_blank(doc[i])) return k;
    }
    return 0;
}

// A feed inside a chapter reports nothing itself, so its failure is shown here.
void finish_sheet(int page_length) {
    sheet_advance(page_length);
    show_error_box(errors.last_error_code);
}

void print_chapter_page(PageEditor& ed, int page, const OutputProfile& l) {
    int n = last_text_line(ed, page);
    if (n == 0) return;
    errors.last_error_code = 0;
    const int left = l.page_length - l.top_margin - print_state.sheet_line;
    if (l.page_length >= kMinSharedSheet && l.blank_lines == 0 && left < kMinLinesLeft) finish_sheet(l.page_length);
    if (errors.last_error_code == 0) print_header(page_header(ed, page), l);
    if (errors.last_error_code == 0)
        print_lines(*ed.document, false, (page - 1) * ed.lines_per_page + 1, int16_t(n), 0, text_layout(l, false));
}

// A host path ("/...", "~/...", outside the drives) gets UTF-8 with LF line
// ends, as every Linux tool reads text; a drive path the program's own
// bytes, code page 437 with CR LF, so the file can go back to DOS. The
// program's own files are never a target (75).
void write_export_file(const std::vector<std::string>& lines, int last, const std::string& path) {
    std::string bytes;
    if (path.rfind("/", 0) != 0 && path.rfind("~/", 0) != 0) {
        bytes = line_file_bytes(lines, 1, last);
    } else {
        for (int i = 1; i <= last && i < int(lines.size()); ++i)
            bytes += cp437::to_utf8(rtrim(lines[size_t(i)])) + "\n";
    }
    const ProtectedFiles own = own_data_files();
    errors.last_error_code = 0;
    if (int err = dos_replace_user_file(path, bytes, &own)) describe_error(errors.last_error_code, err);
}

// The path box and the write; Esc writes nothing. An export never deletes:
// with nothing to write the file at the path stays as it is, and a notice
// says so.
void ask_and_export(int row, const std::vector<std::string>& lines, const std::string& empty_notice) {
    std::string text = fit_width(notebook_output.export_path, kPathWidth);
    stuff_keys(key_pair(keys::end));
    input_box(row, 12, "Pfad und Dateiname", text);
    notebook_output.export_path = ltrim(rtrim(text));
    if (last_key() == keys::esc) return;
    int count = 0, last = 0;
    count_filled_lines(lines, count, last, 1);
    if (count == 0) {
        show_message_box(row, 12, " Export ", empty_notice);
        pause_then_close(2);
        return;
    }
    write_export_file(lines, last, notebook_output.export_path);
    report_file_error(notebook_output.export_path, errors.last_error_code);
}

// A first line "REM <path>" names the page's own export file.
void take_rem_path(const PageEditor& ed) {
    if (ed.page_buffer.size() < 2) return;
    const std::string& line = ed.page_buffer[1];
    if (to_upper(line).rfind("REM ", 0) != 0 || line.find('\\') == std::string::npos) return;
    std::string path;
    for (char ch : line.substr(3))
        if (ch != ' ') path += ch;
    notebook_output.export_path = path;
}

enum OutputItem { kQuit = 1, kPrintPage = 3, kPrintChapter = 4, kExportPage = 6, kExportChapter = 7 };

constexpr MenuItem kOutputMenu[] = {
    {kQuit, 'Q', ' ', "Quit"},
    {2, '-', ' ', ""},
    {kPrintPage, 'S', ' ', "Seite   drucken"},
    {kPrintChapter, 'K', ' ', "Kapitel drucken"},
    {5, '-', ' ', ""},
    {kExportPage, 'E', ' ', "Seite   Export ASCII"},
    {kExportChapter, 'A', ' ', "Kapitel Export ASCII"},
};
static_assert(menu_numbered(kOutputMenu));

}  // namespace

void run_output_menu(PageEditor& ed) {
    sheet_begin();
    const std::string items = menu_items_text(kOutputMenu);
    int row = ed.top + 3;
    int col = 36;
    int quit_no = 0;
    // F1 the only extra key: F2 would queue its "<" into the page behind.
    set_menu_exit_keys(key_pair(keys::f1));
    prepare_menu_mouse(row, col, items, quit_no);
    popup_menu(row, col, " DatenAusgabe ", items);
    int choice = read_menu_protocol();
    if (choice == menu_help) show_help_topic(program.help_file, "Datenausgabe Texteditor", 0);
    switch (choice) {
    case kPrintPage: print_page(ed); break;
    case kPrintChapter: print_chapter(ed); break;
    case kExportPage: export_page(ed); break;
    case kExportChapter: export_chapter(ed); break;
    default: break;
    }
    close_menu();
}

void print_page(PageEditor& ed) {
    const OutputProfile& l = profile_of(ed);
    print_begin_action(l.page_length);
    if (errors.last_error_code != 0) return;
    print_header(page_header(ed, ed.current_page), l);
    if (errors.last_error_code == 0)
        print_lines(ed.page_buffer, false, 1, int16_t(ed.lines_per_page), 0, text_layout(l, true));
    print_end_action();
}

void print_chapter(PageEditor& ed) {
    if (!ed.document) return;
    store_page(ed);
    const OutputProfile& l = profile_of(ed);
    print_begin_action(l.page_length);
    if (errors.last_error_code != 0) return;
    for (int p = 1; p <= ed.page_count && errors.last_error_code == 0; ++p) {
        print_chapter_page(ed, p, l);
        if (l.page_length > 30) sheet_wrap(l.page_length);
    }
    if (l.page_length > 30 && print_state.sheet_line > 0 && errors.last_error_code == 0) finish_sheet(l.page_length);
    print_end_action();
}

void export_page(PageEditor& ed) {
    take_rem_path(ed);
    ask_and_export(ed.top + 10, ed.page_buffer, "≡ Die Seite ist leer: nichts exportiert ≡"_cp);
}

void export_chapter(PageEditor& ed) {
    if (!ed.document) return;
    store_page(ed);
    ask_and_export(ed.top + 11, *ed.document, "≡ Das Kapitel ist leer: nichts exportiert ≡"_cp);
}
