// The launcher: PAX.PRG names the programs the user keeps beside the data
// files; those present are offered, and the one chosen replaces this
// program (no shell sees its name), so the user comes back to wherever
// gedan was started, with that program's exit status.
#include "launcher/launcher.h"

#include <algorithm>
#include <iterator>

#include "base/errors.h"
#include "base/globals.h"
#include "base/sound.h"
#include "platform/files/dos.h"
#include "platform/process/process.h"
#include "platform/text/cp437.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/menus.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr char kMark = 16;  // ►
constexpr char kSeparators[] = {kMark, '\t', '\0'};
constexpr int kLeave = 0;
// Quit (its blanks give the menu its least width), a separator, then
// the programs offered.
constexpr MenuItem kLauncherHead[] = {{1, 'Q', ' ', "Quit                "}, {2, '-', ' ', ""}};
static_assert(menu_numbered(kLauncherHead));
constexpr int kFirstProgramItem = int(std::size(kLauncherHead)) + 1;
constexpr int kHelp = menu_help;

const std::string kHelpTopic = "Externe Programme starten";

bool offerable(const std::string& name, const std::string& own_name) {
    if (name.empty() || name == own_name) return false;
    // Only programs of the data directory, and only the one file the name
    // names: a wildcard would find some file and then start none.
    if (name.find_first_of("\\/*?") != std::string::npos) return false;
    return find_first(program.home_dir + name + ".EXE") != 0;
}

// The menu's choice after the key that ended it: 0 leave, 59 help, else
// the number of the offered program.
int read_choice() {
    int c = read_menu_protocol();
    if (c == menu_help) return kHelp;
    return c >= kFirstProgramItem ? c - kFirstProgramItem + 1 : kLeave;
}

// Hands over to the program; comes back only when that failed, with the
// screen and the error box.
void start_program(const std::string& name, const std::string& saved) {
    const std::string file = program.home_dir + name + ".EXE";
    // Queued notes play out into their output, which is closed, so a sound
    // file is complete before this process is gone.
    sound_shutdown();
    int err = exec_program(file, name);
    restore_screen(1, 1, saved);
    describe_error(errors.last_error_code, err);
    report_file_error(file, errors.last_error_code);
}

// One showing of the menu; gives the choice, 0 to leave.
int launcher_pass(const ProgramList& list, int row, int col, const std::string& saved) {
    std::vector<std::string> offered;
    const std::string items = launcher_menu_items(list, offered);
    int quit_no = 0;
    set_menu_exit_keys(menu_protocol_keys());
    run_popup_menu(row, col, " P.A.X. Programme ", items, quit_no);
    pause_seconds(program.pause_unit, PauseEnd::typed_key);
    int c = read_choice();
    if (c == kHelp) show_help_topic(program.help_file, kHelpTopic, 0);
    else if (c >= 1 && c <= int(offered.size())) start_program(offered[size_t(c) - 1], saved);
    close_menu();
    return c;
}

}  // namespace

ProgramList parse_program_list(const std::vector<std::string>& lines, int last_filled, const std::string& own_name) {
    ProgramList list;
    const std::string own = to_upper(own_name);
    for (int i = 1; i <= last_filled && i <= kProgramLines && size_t(i) < lines.size(); ++i) {
        const std::string& line = lines[size_t(i)];
        // A tab does what ► does, for keyboards without it; more tabs may align the texts.
        const size_t mark = line.find_first_of(kSeparators);
        if (mark == std::string::npos) continue;
        size_t text = mark + 1;
        if (line[mark] == '\t') text = std::min(line.size(), line.find_first_not_of('\t', mark));
        ProgramEntry e;
        e.name = line.substr(0, mark);
        e.description = line.substr(text);
        e.present = offerable(e.name, own);
        list.entries.push_back(e);
    }
    return list;
}

ProgramList read_program_list(const std::string& own_name) {
    std::vector<std::string> lines(kProgramLines + 1);
    int16_t has_text = 0, error = 0;
    read_lines(lines, program.home_dir + "PAX.PRG", has_text, error);
    const int last_filled = error ? 0 : line_files.last_filled_line;
    program_list_from_utf8(lines);
    return parse_program_list(lines, last_filled, own_name);
}

void program_list_from_utf8(std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    const bool wide = std::any_of(all.begin(), all.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!wide || !cp437::is_utf8(all)) return;
    for (std::string& line : lines) {
        size_t replaced = 0;
        line = cp437::from_utf8_nearest(line, replaced);
    }
}

std::string launcher_menu_items(const ProgramList& list, std::vector<std::string>& offered) {
    offered.clear();
    std::vector<MenuItem> items(std::begin(kLauncherHead), std::end(kLauncherHead));
    std::vector<const std::string*> texts;
    for (const ProgramEntry& e : list.entries) {
        if (!e.present) continue;
        items.push_back({int(items.size()) + 1, '\x1b', ' ', ""});
        texts.push_back(&e.description);
        offered.push_back(e.name);
    }
    return menu_items_text(items, [&](int n) { return menu_item_text(*texts[size_t(n - kFirstProgramItem)]); });
}

void run_launcher(const std::string& own_name, int row, int col) {
    const std::string saved = save_screen(1, 1, screen_rows(), 80);
    const ProgramList list = read_program_list(own_name);
    while (launcher_pass(list, row, col, saved) != kLeave) {}
}
