// Start-up in its fixed order, the state files PAX.INI and GEDAN.PKS, and
// the orderly end that puts the user's screen back, also when the terminal
// goes away.
#include "frame/frame.h"

#include <cstdio>

#include "base/data_dir.h"
#include "base/errors.h"
#include "base/globals.h"
#include "base/open_work.h"
#include "base/sound.h"
#include "editor/editor.h"
#include "frame/desktop.h"
#include "frame/options.h"
#include "frame/screen_setup.h"
#include "platform/files/bulk_files.h"
#include "platform/files/dos.h"
#include "platform/process/clock.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "settings/settings.h"
#include "ui/colours.h"
#include "ui/lines.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

MainLoopState main_loop;

namespace {

constexpr int kMemoStartUp = 0;

bool memo_only_mode = false;

// The user's screen comes back first; notes still queued may then play out.
void end_of_program() {
    // Nothing to put back when the end comes before the start-up saved it.
    if (!main_loop.saved_dos_screen.empty()) restore_screen(1, 1, main_loop.saved_dos_screen);
    toolkit_close();
    sound_shutdown();
}

// Standard error names the rescue files of text that could not be saved.
void tell_rescued(const std::vector<std::string>& rescued) {
    for (const std::string& path : rescued)
        std::fprintf(stderr, "gedan: Der Text wurde nicht gespeichert; er steht in %s\n", path.c_str());
}

// Standard error names the work that went nowhere; true when there was any.
bool tell_lost(const std::vector<std::string>& lost) {
    for (const std::string& document : lost)
        std::fprintf(stderr, "gedan: Text verloren: %s konnte weder gespeichert noch gerettet werden\n",
                     cp437::to_utf8(document).c_str());
    return !lost.empty();
}

// The terminal went away, or a hang-up or SIGTERM came, and the program has
// unwound to here: end in order as leaving would. The open work (memo,
// chapter, card, then the chapter titles) was saved on the way; then the
// state files (none in memo-only mode) and the user's screen.
int end_after_hang_up() {
    std::vector<std::string> rescued = save_open_work();
    if (!memo_only_mode) save_state_files();
    end_of_program();
    tell_rescued(rescued);
    return tell_lost(lost_open_work()) ? 1 : 0;
}

std::vector<std::string> arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

// A command on the line runs and ends the program; true when one did, with its exit status.
bool answered_options(const CommandLine& line, int& status) {
    status = 0;
    if (!line.error.empty()) {
        std::fprintf(stderr, "gedan: %s\n", line.error.c_str());
        status = 2;
        return true;
    }
    if (!line.command) return false;
    status = line.command->run(line, stdout, stderr);
    return true;
}

// The data directory must be usable and ours alone before anything is
// shown; what an interrupted save left in it and in the drives goes. False (with the reason on
// standard error) when the program cannot start.
bool take_data_dir() {
    std::string reason;
    if (::take_data_dir(reason)) {
        sweep_drive_temps();  // a backup killed mid-copy
        return true;
    }
    std::fprintf(stderr, "gedan: %s\n", reason.c_str());
    return false;
}

std::string flag_text(bool on) { return number_text(on ? -1 : 0); }

void start_up_steps() {
    init_program_state();
    set_screen_lines(25);
    colours_blue(2, 0);
    run_settings_form(1);
    load_state_files();
    if (main_loop.first_run) {
        program.mono_display = true;
        draw_desktop();
        choose_display(6, 28);
    }
}

// The program on the screen, from the start-up steps to the normal end,
// where no work is open any more.
void run_screen_program() {
    start_up_steps();
    if (memo_only_mode) {
        setup_help_viewer();
        run_memo(kMemoStartUp);
    } else {
        draw_desktop();
        run_memo(kMemoStartUp);
        main_loop.main_menu_index = 1;
        while (main_loop_pass()) {}
        save_state_files();
    }
    std::vector<std::string> rescued = save_open_work();
    end_of_program();
    tell_rescued(rescued);
}

}  // namespace

bool memo_only_requested(const std::vector<std::string>& args) {
    for (const std::string& a : parse_command_line(args).plain)
        if (to_upper(a).find('M') != std::string::npos) return true;
    return false;
}

std::vector<std::string> pax_ini_lines() {
    std::vector<std::string> lines(10);
    lines[1] = flag_text(program.mono_answer);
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
    program.mono_answer = number_value(lines[1]) != 0;
    program.mono_display = program.mono_answer || no_colour_requested();
    main_loop.first_run = lines[2].empty();
    program.sound_enabled = number_value(lines[3]) == -1;
}

void save_state_files() {
    int16_t has_text = 0;
    write_lines(pks_lines(), program.home_dir + "GEDAN.PKS", has_text, errors.last_error_code, 0);
    write_lines(pax_ini_lines(), program.home_dir + "PAX.INI", has_text, errors.last_error_code);
    main_loop.first_run = false;
}

void init_program_state() {
    program = ProgramState{};
    main_loop = MainLoopState{};
    settings = Settings{};
    clear_colour_schemes();
    main_loop.key_f1 = key_pair(keys::f1);
    main_loop.saved_dos_screen = save_screen(1, 1, 50, 80);
    program.home_dir = to_upper(program_dir_of());
    if (program.home_dir.empty() || program.home_dir.back() != '\\') program.home_dir += '\\';
    program.help_file = program.home_dir + "Gedanken.bct";
    program.program_path = program.home_dir + "GEDAN.EXE";
    program.mono_display = true;
    program.mono_answer = true;
    program.pause_unit = 0.18;
}

namespace {

// Started by cron or with its input from a file: the commands need no
// terminal, so they are named (from the option table).
int refuse_without_terminal() {
    std::vector<std::string> names;
    for (const OptionEntry& o : option_table())
        if (o.with.empty()) names.push_back(o.name);
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 == names.size() ? " und " : ", ") + names[i];
    std::fprintf(stderr, "gedan: kein Terminal an der Standardein- und -ausgabe; ohne Terminal laufen nur %s.\n",
                 list.c_str());
    return 1;
}

}  // namespace

int run_program(int argc, char** argv) {
    std::vector<std::string> args = arguments(argc, argv);
    int status = 0;
    if (answered_options(parse_command_line(args), status)) return status;
    if (!term_available()) return refuse_without_terminal();
    term_prepare();
    memo_only_mode = memo_only_requested(args);
    dos_init();
    if (!take_data_dir()) return 1;
    toolkit_open();
    // Any failure that unwinds the program from here on saves the open work.
    struct SaveOnFailure {
        SaveOnFailure() { save_open_work_on_failure(true); }
        ~SaveOnFailure() { save_open_work_on_failure(false); }
    } save_on_failure;
    try {
        run_screen_program();
    } catch (const ProgramEnding&) {
        if (keys_quit_at_notice()) {
            end_of_program();
            return 0;
        }
        return end_after_hang_up();
    }
    return 0;
}

int end_after_failure(const char* what) {
    std::vector<std::string> rescued = save_open_work();
    end_of_program();
    std::fprintf(stderr, "gedan: unerwarteter Fehler: %s\n", what);
    tell_rescued(rescued);
    tell_lost(lost_open_work());
    return 1;
}
