// The spine of the program: the start-up in its fixed order, the state
// files PAX.INI and GEDAN.PKS, the main menu loop that hands each bar item
// to its module, the entries of the memo, the notebook and the launcher,
// and the orderly end that puts the user's screen back.
#include "frame/frame.h"

#include <cstdio>
#include <cstdlib>

#include "backup/backup.h"
#include "cards/cards.h"
#include "frame/desktop.h"
#include "frame/errors.h"
#include "frame/globals.h"
#include "frame/screen_setup.h"
#include "frame/sound.h"
#include "launcher/launcher.h"
#include "memo/memo.h"
#include "notebook/notebook.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "settings/settings.h"
#include "ui/colours.h"
#include "ui/lines.h"
#include "ui/menubar.h"
#include "ui/menus.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kBarRow = 23;
constexpr int kBarCol = 4;
constexpr int kBarMouseMode = 2;
constexpr int kMemoStartUp = 0;
constexpr int kMemoMenu = -1;
// last_key_code values.
constexpr int kEsc = 27;
constexpr int kF1 = 59;
constexpr int kF2 = 60;
constexpr int kLeft = 75;
constexpr int kRight = 77;

const char* const kMainMenuItems =
    " <Gedankenbox> <Memo> <Notizbuch>  <Datensicherung> <Einstellungen> <P.A.X.>  <Quit> ";

// Width of the main menu bar; the bar may widen it.
int main_menu_width = 74;

const char* const kUsage =
    "gedan - Denkwerkzeug: Gedankenbox (Karteikarten), Memo, Notizbuch mit 15 Kapiteln,\n"
    "Drucken, Einstellungen, Datensicherung und Programmstarter (P.A.X.) im Textmodus.\n"
    "\n"
    "Aufruf:\n"
    "  gedan              das Programm starten (verlassen mit Esc in der Menüleiste)\n"
    "  gedan /m           nur das Memo zeigen (jedes Argument mit dem Buchstaben m)\n"
    "  gedan --help       diese Hilfe\n"
    "  gedan --version    die Versionsnummer\n"
    "\n"
    "Dateien und Geräte (Umgebungsvariablen):\n"
    "  GEDAN_HOME         Datenverzeichnis, Laufwerk C: (sonst $XDG_DATA_HOME/gedan,\n"
    "                     sonst ~/.local/share/gedan)\n"
    "  GEDAN_DRIVE_A ... GEDAN_DRIVE_Z\n"
    "                     Verzeichnis eines Laufwerks, z. B. GEDAN_DRIVE_A=/media/stick;\n"
    "                     A: und B: sonst unter $XDG_DATA_HOME/gedan-drives/\n"
    "  GEDAN_PRINTER      Drucker LPT1: file:PFAD (Datei), device:PFAD (Druckergerät),\n"
    "                     cups:WARTESCHLANGE oder cups: (Standarddrucker, als Text),\n"
    "                     cups-raw:WARTESCHLANGE (unveränderte Bytes)\n"
    "  GEDAN_SOUND        Töne: off, wav:PFAD (WAV-Datei), console (PC-Lautsprecher der\n"
    "                     Konsole); sonst das ALSA-Standardgerät\n"
    "  GEDAN_NOW          feste Uhrzeit JJJJ-MM-TTTHH:MM:SS (für Tests)\n"
    "  ESCDELAY           Millisekunden Wartezeit nach einem einzelnen Esc (25)\n"
    "\n"
    "Die Dateien sind Text in Codepage 437 mit CR LF, wie unter DOS.\n";

const char* const kVersion = "gedan 1.0.0\n";

bool memo_only_mode = false;

// The user's screen comes back first; notes still queued may then play out.
void end_of_program() {
    restore_screen(1, 1, program.saved_dos_screen);
    toolkit_close();
    sound_shutdown();
}

// The terminal went away: keep what the user had, then end.
void terminal_closed() {
    if (!memo_only_mode) save_state_files();
    end_of_program();
    std::exit(0);
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

// --help and --version answer on the terminal and end; true when one did.
bool answered_query(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return true;
        }
        if (a == "--version") {
            std::fputs(kVersion, stdout);
            return true;
        }
    }
    return false;
}

std::string flag_text(bool on) { return number_text(on ? -1 : 0); }

void run_main_menu_bar(const std::string& exit_keys) {
    run_menu_bar(kBarRow, kBarCol, main_menu_width, program.main_menu_items, program.main_menu_index,
                 desktop.menu_bar_attr, desktop.menu_current_attr, desktop.menu_chosen_attr, kBarMouseMode,
                 exit_keys);
}

void run_settings_item() {
    colours_grey(2, 2);
    run_settings_form(4);
    if (menu_depth() > 0) close_menu();
    choose_display(6, 28);
    draw_desktop();
}

// The one-entry question before the launcher, asked like a two-way
// question: true when "Externe Programme starten" was chosen.
bool ask_start_programs() {
    const std::string items = "<x > Externe Programme starten ";
    for (;;) {
        int quit_no = 0, col = 27;
        prepare_menu_mouse(7, col, items, quit_no);
        set_menu_exit_keys(key_pair(keys::f1) + key_pair(keys::f2) + key_pair(keys::left) + key_pair(keys::right));
        popup_menu(7, col, " ESCAPE = Abbruch ", items);
        wait_mouse_release();
        int choice = menu_choice;
        int key = last_key_code();
        if (key == kEsc || key == kF1 || key == kF2 || key == kLeft || key == kRight) choice = 0;
        if (key == kF1) {
            choice = kF1;
            show_help_topic(program.help_file, "P.A.X.", 0);
        }
        // The bar reads a typed "<" as F2, so F2 goes on to it.
        if (key == kF2) stuff_keys(key_pair(Key{'<', 0}));
        pause_seconds(program.pause_unit);
        close_menu();
        if (choice != kF1) return choice == 1;
    }
}

void start_up_steps() {
    init_program_state();
    set_screen_lines(25);
    colours_blue(2, 0);
    run_settings_form(1);
    load_state_files();
    if (program.first_run) {
        program.mono_display = true;
        draw_desktop();
        choose_display(6, 28);
    }
}

}  // namespace

bool memo_only_requested(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (to_upper(a).find('M') != std::string::npos) return true;
    return false;
}

std::vector<std::string> pax_ini_lines() {
    std::vector<std::string> lines(10);
    lines[1] = flag_text(program.mono_display);
    lines[2] = dos_date();
    lines[3] = flag_text(program.sound_enabled);
    lines[4] = program.program_path;
    return lines;
}

std::vector<std::string> pks_lines() {
    std::vector<std::string> lines(10);
    lines[1] = "-1";
    return lines;
}

void load_state_files() {
    std::vector<std::string> lines(10);
    int16_t has_text = 0;
    read_lines(lines, program.home_dir + "PAX.INI", has_text, errors.last_error_code);
    lines.resize(10);
    program.mono_display = number_value(lines[1]) != 0;
    program.first_run = lines[2].empty();
    program.sound_enabled = number_value(lines[3]) == -1;
}

void save_state_files() {
    int16_t has_text = 0;
    write_lines(pks_lines(), program.home_dir + "GEDAN.PKS", has_text, errors.last_error_code, 0);
    write_lines(pax_ini_lines(), program.home_dir + "PAX.INI", has_text, errors.last_error_code);
    program.first_run = false;
}

OutputProfile memo_profile(int mode) {
    OutputProfile p;
    p.numbers[0] = 0;
    p.numbers[1] = settings.page_length;
    p.numbers[2] = settings.top_margin;
    p.numbers[3] = settings.blank_lines;
    p.numbers[4] = settings.left_margin;
    p.numbers[5] = 2;
    p.numbers[6] = int16_t(mode);
    p.numbers[7] = int16_t(mode == 0 ? -1 : 0);
    p.texts[0] = "Memo";
    p.texts[1] = settings.start_codes;
    p.texts[2] = settings.end_codes;
    p.texts[4] = "Memo";
    return p;
}

OutputProfile notebook_profile() {
    OutputProfile p;
    p.numbers[0] = -1;
    p.numbers[1] = settings.page_length;
    p.numbers[2] = settings.top_margin;
    p.numbers[3] = 0;
    p.numbers[4] = settings.left_margin;
    p.numbers[5] = 0;
    p.texts[0] = "Notizbuch";
    p.texts[1] = settings.start_codes;
    p.texts[2] = settings.end_codes;
    p.texts[4] = "Notizbuch";
    return p;
}

void run_memo(int mode) {
    program.main_menu_index = 2;
    program.menu_result.assign(1, '\r');
    // Before the main loop there is no bar yet to show "Memo" on.
    if (!program.main_menu_items.empty()) run_main_menu_bar("");
    program.menu_result = "Memo";
    OutputProfile profile = memo_profile(mode);
    colours_magenta(6, 2);
    memo_pad(program_dir_of() + "AT.NRT", profile);
}

void run_notebook_entry() {
    colours_green(program.mono_display ? 6 : 2, 2);
    OutputProfile profile = notebook_profile();
    run_notebook_menu(program.home_dir + "AT", colours.frame_attr, colours.text_attr, colours.accent_attr, profile);
}

void run_pax_step() {
    colours_green(2, 2);
    if (!ask_start_programs()) return;
    colours_magenta(6, 2);
    save_state_files();
    run_launcher("GEDAN", 4, 45);
}

void init_program_state() {
    program = ProgramState{};
    settings = Settings{};
    clear_colour_schemes();
    main_menu_width = 74;
    program.key_f1 = key_pair(keys::f1);
    program.saved_dos_screen = save_screen(1, 1, 50, 80);
    program.home_dir = to_upper(program_dir_of());
    if (program.home_dir.empty() || program.home_dir.back() != '\\') program.home_dir += '\\';
    program.help_file = program.home_dir + "Gedanken.bct";
    program.program_path = program.home_dir + "GEDAN.EXE";
    program.mono_display = true;
    program.pause_unit = 0.18;
}

bool dispatch_menu_result() {
    const std::string& r = program.menu_result;
    if (r == "Gedankenbox") run_card_file();
    else if (r == "Memo") run_memo(kMemoMenu);
    else if (r == "Datensicherung") run_backup_menu();
    else if (r == "Einstellungen") run_settings_item();
    else if (r == "P.A.X.") run_pax_step();
    else if (r == "Notizbuch") run_notebook_entry();
    else if (r == "Quit") return false;
    return true;
}

bool main_loop_pass() {
    program.main_menu_items = kMainMenuItems;
    drop_mouse_zones(zone_count());
    if (!program.first_menu_pass) {
        // The very first choice is made without a key: the card file opens.
        // The last key read (in the memo) did not end this bar, so it is
        // neither Esc nor F1 here.
        program.menu_result.assign(1, '\r');
        program.first_menu_pass = true;
        run_main_menu_bar(program.key_f1);
    } else {
        run_main_menu_bar(program.key_f1);
        if (last_key_code() == kEsc) program.menu_result = "Quit";
        if (last_key_code() == kF1) show_help_topic(program.help_file, "Hauptmenü"_cp, 0);
    }
    bool go_on = dispatch_menu_result();
    if (go_on && menu_depth() > 0) close_menu();
    return go_on;
}

int run_program(int argc, char** argv) {
    std::vector<std::string> args = arguments(argc, argv);
    if (answered_query(args)) return 0;
    memo_only_mode = memo_only_requested(args);
    dos_init();
    toolkit_open();
    set_terminal_closed_handler(terminal_closed);
    start_up_steps();
    if (memo_only_mode) {
        setup_help_viewer();
        run_memo(kMemoStartUp);
        end_of_program();
        return 0;
    }
    draw_desktop();
    run_memo(kMemoStartUp);
    program.main_menu_index = 1;
    while (main_loop_pass()) {
    }
    save_state_files();
    end_of_program();
    return 0;
}
