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
#include "cards/command.h"
#include "editor/editor.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/search_all.h"
#include "frame/desktop.h"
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

// The usage text up to the export's formats, and after them.
const char* const kUsageHead =
    "gedan - Denkwerkzeug: Gedankenbox (Karteikarten), Memo, Notizbuch mit 15 Kapiteln,\n"
    "Drucken, Einstellungen, Datensicherung und Programmstarter (P.A.X.) im Textmodus.\n"
    "\n"
    "Aufruf:\n"
    "  gedan              das Programm starten (verlassen mit Esc in der Menüleiste)\n"
    "  gedan /m           nur das Memo zeigen (jedes Argument mit dem Buchstaben m)\n"
    "  gedan --suche BEGRIFF\n"
    "                     die Karten der Gedankenbox ausgeben, die BEGRIFF enthalten,\n"
    "                     jede mit den folgenden Karten, solange eine mit \"_\" endet\n"
    "                     (wie der Ausdruck, höchstens zehn Karten)\n"
    "                     (\"+\": alle Teile, \",\": einer der Teile; ohne Bildschirm;\n"
    "                     Status 0 gefunden, 1 nichts gefunden, 2 Fehler)\n"
    "  gedan --suche BEGRIFF --alles\n"
    "                     dazu die Seiten des Memos und aller Kapitel, die BEGRIFF\n"
    "                     enthalten (\"+\": alle Teile auf derselben Seite), mit ihren Zeilen\n"
    "  gedan --export ";
const char* const kUsageTail =
    " [DATEI]\n"
    "                     Karten, Memo und Notizbuch als UTF-8 in DATEI oder auf die\n"
    "                     Standardausgabe schreiben (ohne Bildschirm)\n"
    "  gedan --import-karten [--fliesstext] DATEI\n"
    "                     Karten anfügen: aus einer CSV-Datei des Exports (Komma,\n"
    "                     Semikolon oder Tabulator) oder aus Text, eine Karte je Absatz;\n"
    "                     gelesen als UTF-8, UTF-16 (mit BOM), Codepage 437 oder\n"
    "                     Windows-1252; --fliesstext fügt die Zeilen eines Absatzes\n"
    "                     zusammen. Die Kartei vorher bleibt als GEDANKEN.BAK.\n"
    "  gedan --import-karten --rueckgaengig\n"
    "                     den letzten Import zurücknehmen (GEDANKEN.BAK zurückholen),\n"
    "                     solange die Kartei seitdem nicht geändert wurde\n"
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
    "                     cups-raw:WARTESCHLANGE (unveränderte Bytes); ohne Angabe der\n"
    "                     Standarddrucker von CUPS, wenn es einen gibt, sonst endet\n"
    "                     jeder Druck mit \"Ihr Drucker ist nicht bereit!\"\n"
    "  GEDAN_PRINTER_TIMEOUT\n"
    "                     Sekunden, die der Drucker warten lassen darf (10), auch eine\n"
    "                     benannte Pipe als file:PFAD, bis ein Leser sie öffnet\n"
    "  GEDAN_SOUND        Töne: off, wav:PFAD (WAV-Datei), console (PC-Lautsprecher der\n"
    "                     Konsole); sonst das ALSA-Standardgerät\n"
    "  GEDAN_NOW          feste Uhrzeit JJJJ-MM-TTTHH:MM:SS (für Tests)\n"
    "  ESCDELAY           Millisekunden Wartezeit nach einem einzelnen Esc (25)\n"
    "\n"
    "Die Dateien sind Text in Codepage 437 mit CR LF, wie unter DOS. Ein Text, der nicht\n"
    "gespeichert werden kann, kommt nach $XDG_STATE_HOME/gedan/ (sonst ~/.local/state/gedan/).\n"
    "Ein Datenverzeichnis kann nur ein gedan zur Zeit benutzen.\n"
    "Mehr in der Handbuchseite: man gedan\n";

std::string usage_text() { return kUsageHead + export_format_list("|", "|") + kUsageTail; }

const char* const kVersion = "gedan 1.0.0\n";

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

// The options of a command line: arguments that begin with "--" (and -h).
struct Options {
    bool help = false;
    bool version = false;
    bool search = false;
    std::string search_term;  // operand of --suche
    bool search_all = false;  // --alles: the memo and the chapters too
    bool export_data = false;
    std::string export_format, export_target;  // operands of --export; no target: standard output
    bool import_cards = false;
    std::string import_file;   // operand of --import-karten
    bool join_lines = false;   // --fliesstext
    bool undo_import = false;  // --rueckgaengig
    std::string stray;         // the first argument that is neither option nor operand
    std::string error;         // an unknown option or a missing operand, German
};

// How many operands follow an option: --export's file is optional and is
// the next argument when that is not an option itself.
size_t operand_count(const std::vector<std::string>& args, size_t i) {
    const std::string& a = args[i];
    if (a == "--import-karten") return i + 1 < args.size() && args[i + 1].rfind("--", 0) == 0 ? 0 : 1;
    if (a == "--suche") return 1;
    if (a != "--export") return 0;
    if (i + 2 < args.size() && args[i + 2].rfind("--", 0) != 0) return 2;
    return 1;
}

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--suche" || a.rfind("--suche=", 0) == 0) {
            if (a == "--suche" && i + 1 >= args.size()) {
                o.error = "--suche braucht einen Suchbegriff.";
                continue;
            }
            o.search = true;
            o.search_term = a == "--suche" ? args[++i] : a.substr(8);
        } else if (a == "--alles") {
            o.search_all = true;
        } else if (a == "--export") {
            if (i + 1 >= args.size()) {
                o.error = export_format_missing_message();
                continue;
            }
            size_t operands = operand_count(args, i);
            o.export_data = true;
            o.export_format = args[i + 1];
            if (operands == 2) o.export_target = args[i + 2];
            i += operands;
            if (!export_format_named(o.export_format) && o.error.empty())
                o.error = export_format_unknown_message(o.export_format);
        } else if (a == "--import-karten") {
            o.import_cards = true;
            if (operand_count(args, i) == 1 && i + 1 < args.size()) o.import_file = args[++i];
        } else if (a == "--fliesstext") {
            o.join_lines = true;
        } else if (a == "--rueckgaengig") {
            o.undo_import = true;
        } else if (a.rfind("--", 0) == 0) {
            if (o.error.empty()) o.error = "unbekannte Option " + a + " (gedan --help zeigt die Optionen).";
        } else if (o.stray.empty()) {
            o.stray = a;
        }
    }
    if (o.search_all && !o.search && o.error.empty()) o.error = "--alles gilt nur zusammen mit --suche.";
    // The file may also follow the import's own options.
    if (o.import_cards && o.import_file.empty() && !o.undo_import && !o.stray.empty()) {
        o.import_file = o.stray;
        o.stray.clear();
    }
    if (o.error.empty() && (o.join_lines || o.undo_import) && !o.import_cards)
        o.error = std::string(o.join_lines ? "--fliesstext" : "--rueckgaengig") + " gilt nur mit --import-karten.";
    if (o.error.empty() && o.import_cards && o.undo_import && (o.join_lines || !o.import_file.empty()))
        o.error = "--import-karten --rueckgaengig nimmt keine Datei und kein --fliesstext.";
    if (o.error.empty() && o.import_cards && !o.undo_import && o.import_file.empty())
        o.error = "--import-karten braucht eine Datei.";
    // A command takes exactly its operands: a second file would otherwise be
    // ignored without a word.
    if ((o.search || o.export_data || o.import_cards) && !o.stray.empty() && o.error.empty())
        o.error = "zu viele Argumente: \"" + o.stray + "\" (gedan --help zeigt den Aufruf).";
    return o;
}

// Options answer on the terminal and end; true when one did, with its exit status.
bool answered_options(const std::vector<std::string>& args, int& status) {
    Options o = parse_options(args);
    status = 0;
    if (o.help) {
        std::fputs(usage_text().c_str(), stdout);
    } else if (o.version) {
        std::fputs(kVersion, stdout);
    } else if (!o.error.empty()) {
        std::fprintf(stderr, "gedan: %s\n", o.error.c_str());
        status = 2;
    } else if (o.search) {
        status = o.search_all ? run_search_all_command(o.search_term, stdout, stderr)
                              : run_card_search_command(o.search_term, stdout, stderr);
    } else if (o.export_data) {
        status = run_export_command(o.export_format, o.export_target, stdout, stderr);
    } else if (o.import_cards) {
        status = o.undo_import ? run_card_import_undo_command(stdout, stderr)
                               : run_card_import_command(o.import_file, o.join_lines, stdout, stderr);
    } else {
        return false;
    }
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
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0) {
            i += operand_count(args, i);  // nor does an option's operand
            continue;
        }
        if (to_upper(a).find('M') != std::string::npos) return true;
    }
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

int run_program(int argc, char** argv) {
    std::vector<std::string> args = arguments(argc, argv);
    int status = 0;
    if (answered_options(args, status)) return status;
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
