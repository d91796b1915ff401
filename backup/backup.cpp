// The backup menu: it measures the card file and the backup drive, then
// copies the card file and every memo and notebook file (AT.N??) to the
// drive, or back after two warnings. The copying is done by command lines
// for the command interpreter, whose output stands on the whole screen
// until the screen saved before is put back.
#include "backup/backup.h"

#include <algorithm>

#include "backup/console.h"
#include "backup/interpreter.h"
#include "base/errors.h"
#include "base/globals.h"
#include "platform/files/dos.h"
#include "platform/files/dos_copy.h"
#include "platform/text/cp437.h"
#include "settings/settings.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/toolkit/toolkit.h"

namespace {

enum BackupChoice { kQuit = 1, kBackup = 2, kRestore = 3, kHelp = menu_help };

constexpr int kMenuRow = 6;
constexpr int kMenuCol = 3;
constexpr double kRestorePause = 3.0;

const std::string kHelpTopic = "Datensicherung";

// The choice the menu was left with: Esc (and the other ways out) count as Quit.
int read_choice() {
    int choice = read_menu_protocol();
    return choice == menu_leave ? kQuit : choice;
}

std::string drive_of_settings() {
    std::string d = settings.backup_drive.empty() ? std::string("A") : settings.backup_drive.substr(0, 1);
    return d;
}

// Size of the first file a path names, 0 when there is none.
int64_t size_of(const std::string& path) { return find_first(path) ? found_size() : 0; }

// The backup copy's size and the drive's free bytes, measured with the
// backup drive current; the current drive is the same afterwards.
void measure_backup_drive(const std::string& drive, int64_t& copy_size, int64_t& free_bytes) {
    std::string remembered = current_drive();
    copy_size = 0;
    free_bytes = -1;
    if (select_drive(drive + ":") != 0) return;
    copy_size = size_of(drive + ":\\GEDANKEN.TEL");
    free_bytes = disk_free();
    select_drive(remembered);
}

void warn(int col, const std::string& text) {
    colours_red(6, 2);
    show_text_menu(2, col, " Achtung! ", text);
    restore_colours();
}

// Runs a group of command lines; the first failure is kept in failed. A
// copy that finds nothing to copy (no memo or chapter yet, or none on the
// drive) has lost nothing and is no failure.
void run_lines(std::initializer_list<std::string> lines, CommandOutcome& failed) {
    for (const std::string& line : lines) {
        CommandOutcome out = run_command_line(line);
        if (out.error && !out.nothing_found && !failed.error) failed = out;
    }
}

// A failed copy stays on the screen under a box that names it.
void report_failed_copy(const CommandOutcome& failed, const std::string& what) {
    if (!failed.error) return;
    warn(21, "≡"_cp + what + "≡≡"_cp + failed.failed_file + "≡"_cp + error_text(failed.error) + "≡"_cp);
}

void put_screen_back(const std::string& saved) {
    restore_screen(1, 1, saved);
    set_cursor(1, 1, false);
}

// Bytes the new set takes on the drive while the old one still stands:
// every file rounded up to whole blocks.
int64_t set_bytes() {
    constexpr int64_t kBlock = 4096;
    std::vector<DosDirEntry> files;
    int64_t total = 0;
    dos_list_dir(program.home_dir + "AT.N??", files);
    files.push_back(DosDirEntry{});
    files.back().size = size_of(program.home_dir + "GEDANKEN.TEL");
    for (const DosDirEntry& e : files) total += (e.size + kBlock - 1) / kBlock * kBlock;
    return total;
}

// A box whose widest line still fits on the screen: col moves left for it.
void warn_fitting(int col, const std::string& text) {
    size_t widest = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find(char(240), at), text.size());
        widest = std::max(widest, end - at);
        at = end + 1;
    }
    warn(std::max(1, std::min(col, 80 - int(widest) - 5)), text);
}

// False when the check refused the copy: the menu is shown again, the
// Part's notice with the cause under it. A card file that is empty or
// missing is no reason to leave the memo and the chapters unsaved: they go,
// and the old copy of the card file on the drive stays. When the whole new
// set fits beside the old one, it is written completely before any old
// file is replaced, so a failure leaves the old set as it was; otherwise
// each file replaces its old copy in turn.
bool run_backup(const std::string& drive) {
    int64_t copy_size = 0, free_bytes = -1;
    measure_backup_drive(drive, copy_size, free_bytes);
    const int64_t card_size = size_of(program.home_dir + "GEDANKEN.TEL");
    std::vector<DosDirEntry> pages;
    dos_list_dir(program.home_dir + "AT.N??", pages);
    const std::string cause = backup_refusal(drive, card_size, !pages.empty(), copy_size, free_bytes);
    if (!cause.empty()) {
        warn_fitting(24, "≡Kopieren nicht möglich!≡≡"_cp + cause + "≡"_cp);
        return false;
    }
    std::string saved = save_screen(1, 1, screen_rows(), 80);
    const std::string target = drive + ":\\";
    CommandOutcome failed;
    bool as_set = set_bytes() <= free_bytes;
    if (as_set) dos_copy_set_begin();
    if (card_size > 0)
        run_lines({"cls", "echo Kopiere", "copy " + program.home_dir + "gedanken.tel " + target}, failed);
    run_lines({"cls", "echo Kopiere", "copy " + program.home_dir + "at.n?? " + target}, failed);
    if (as_set && failed.error) dos_copy_set_abandon();
    if (as_set && !failed.error) {
        failed.error = dos_copy_set_commit();
        failed.failed_file = target;
    }
    report_failed_copy(failed, "Sicherung fehlgeschlagen!");
    if (card_size == 0 && !failed.error)
        warn_fitting(21, "≡Die Kartei GEDANKEN.TEL ist leer und wurde nicht gesichert;≡"_cp +
                             "Memo und Notizbuch sind auf " + target + ".≡"_cp);
    CommandOutcome listing;
    run_lines({"cls", "dir " + target}, listing);
    show_text_menu(1, 63, "DIRECTORY", "Bitte überprüfen!"_cp);
    put_screen_back(saved);
    return true;
}

// The two warnings before a restore; true when the user insists.
bool confirm_restore() {
    colours_red(6, 2);
    show_text_menu(2, 21, " Achtung! ",
                   "≡Beim Bestätigen dieser Funktion≡≡"_cp + "werden die Originale überschrieben!≡≡≡"_cp +
                       "(Es folgt noch eine Rückfrage)≡"_cp);
    int answer = 0;
    ask_two_way(4, 11, "Restaurieren ausführen?"_cp, "Nein, da die OriginalDaten in Ordnung sind!",
                "Defekte Originale mit DiskettenDateien ueberschreiben!", "Nu", answer, program.help_file, kHelpTopic);
    restore_colours();
    return answer == 2;
}

// False when the check refused the restore: the menu is shown again.
bool run_restore(const std::string& drive) {
    int64_t copy_size = 0, free_bytes = -1;
    measure_backup_drive(drive, copy_size, free_bytes);
    if (!restore_possible(copy_size, free_bytes)) {
        warn(21, "≡Restaurieren nicht möglich!≡"_cp);
        return false;
    }
    if (!confirm_restore()) return true;
    const std::string target = restore_target(program.home_dir);
    std::string saved = save_screen(1, 1, screen_rows(), 80);
    CommandOutcome failed;
    run_lines({"cls", "echo Kopiere", "copy " + drive + ":\\gedanken.tel " + target}, failed);
    pause_seconds(kRestorePause);
    run_lines({"cls", "echo Kopiere", "copy " + drive + ":\\at.n?? " + target}, failed);
    report_failed_copy(failed, "Restaurieren fehlgeschlagen!");
    put_screen_back(saved);
    return true;
}

// One showing of the menu; true when the menu is to be left.
bool backup_pass() {
    colours_magenta(6, 2);
    const std::string drive = drive_of_settings();
    const std::string items = backup_menu_items(drive, program.home_dir);
    int col = kMenuCol, quit_no = 0;
    set_menu_exit_keys(menu_module_keys());
    run_popup_menu(kMenuRow, col, " Datensicherung ", items, quit_no);
    bool leave = false;
    switch (read_choice()) {
    case kHelp: show_help_topic(program.help_file, kHelpTopic, 0); break;
    case kQuit: leave = true; break;
    case kBackup: leave = run_backup(drive); break;
    case kRestore: leave = run_restore(drive); break;
    default: break;
    }
    close_menu();
    restore_colours();
    return leave;
}

}  // namespace

bool backup_possible(int64_t card_size, int64_t old_copy_size, int64_t free_bytes) {
    return card_size != 0 && free_bytes >= 0 && old_copy_size + free_bytes - 2048 >= card_size;
}

std::string backup_refusal(const std::string& drive, int64_t card_size, bool other_files, int64_t old_copy_size,
                           int64_t free_bytes) {
    const char letter = drive.empty() ? 'A' : drive[0];
    const std::string dir = dos_drive_host_dir(letter);
    if (free_bytes < 0)
        return dir.empty() ? "Laufwerk " + drive + ": ist nicht eingerichtet (GEDAN_DRIVE_" + drive + ")."
                           : "Das Verzeichnis von " + drive + ": gibt es nicht:≡"_cp + cp437::from_utf8(dir);
    if (!dos_drive_writable(letter)) return "Kein Schreibrecht für "_cp + drive + ": (" + cp437::from_utf8(dir) + ").";
    if (card_size == 0 && !other_files) return "Es gibt noch nichts zu sichern.";
    if (card_size > 0 && !backup_possible(card_size, old_copy_size, free_bytes))
        return "Auf " + drive + ": ist nicht genug Platz (" + std::to_string(free_bytes) + " Bytes frei).";
    return "";
}

bool restore_possible(int64_t copy_size, int64_t free_bytes) { return copy_size > 100 && free_bytes >= 1024; }

std::string restore_target(const std::string& home_dir) {
    return home_dir.size() > 3 ? home_dir.substr(0, home_dir.size() - 1) : home_dir;
}

std::string backup_menu_items(const std::string& drive, const std::string& home_dir) {
    static constexpr MenuItem menu[] = {
        {kQuit, 'Q', ' ', "Quit"},
        {kBackup, 'S', ' ', ""},
        {kRestore, 'z', ' ', ""},
        {4, '-', ' ', ""},
        {5, 'z', 'x', "      ► ► ►  Vorher Diskette einlegen!  ◄ ◄ ◄"_cpv},
    };
    static_assert(menu_numbered(menu));
    return menu_items_text(menu, [&](int number) {
        if (number == kBackup) return "Gedankenbox und Notizbuch nach Laufwerk " + drive + ":\\ sichern";
        return "Von Laufwerk " + drive + ":\\ " + "zurück nach "_cp + home_dir.substr(0, 41);
    });
}

void run_backup_menu() {
    while (!backup_pass()) {}
}
