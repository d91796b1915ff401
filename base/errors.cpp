// Error numbers and their German texts. Operations only record a number
// (describe_error); the caller decides to show it.
#include "base/errors.h"

#include <vector>

#include "platform/files/dos.h"
#include "platform/text/case_fold.h"
#include "platform/text/cp437.h"

ErrorState errors;

namespace {

struct ErrorEntry {
    int number;
    std::string text;
};

const std::vector<ErrorEntry>& error_table() {
    static const std::vector<ErrorEntry> table = {
        {dos_error::no_answer, "Keine Quittung für Datensendung!"_cp},
        {dos_error::hardware, "Hardwarefehler!"_cp},
        {dos_error::printer_not_ready, "Ihr Drucker ist nicht bereit!"_cp},
        {dos_error::file_not_found, "Die Datei ist nicht vorhanden!"_cp},
        {dos_error::device_io, "Fehler bei Peripheriegerät!"_cp},
        {dos_error::disk_full, "Die Diskette ist voll!"_cp},
        {dos_error::no_data, "Keine Daten in Datei!"_cp},
        {dos_error::bad_file_name, "Unzulässiger Dateiname!"_cp},
        {dos_error::device_unavailable, "Das Peripheriegerät ist nicht verfügbar!"_cp},
        {dos_error::write_protected, "Der Datenträger ist schreibgeschützt!"_cp},
        {dos_error::drive_not_ready, "Ihr Laufwerk ist nicht bereit!"_cp},
        {dos_error::disk_defect, "Der Datenträger ist defekt!"_cp},
        {dos_error::access_denied, "Der Zugriff ist gesperrt!"_cp},
        {dos_error::path_not_found, "Das Verzeichnis existiert nicht!"_cp},
    };
    return table;
}

}  // namespace

std::string error_text(int number) {
    for (const ErrorEntry& e : error_table())
        if (e.number == number) return e.text;
    std::string digits = std::to_string(number);
    if (number >= 0) digits.insert(0, 1, ' ');  // the number text of the data files
    return "Undefinierter Fehler, FehlerCode:" + digits;
}

bool is_file_error(int number) {
    using namespace dos_error;
    switch (number) {
    case file_not_found:
    case disk_full:
    case no_data:
    case write_protected:
    case drive_not_ready:
    case disk_defect:
    case access_denied:
    case path_not_found: return true;
    default: return false;
    }
}

void describe_error(int16_t& code, int number) {
    code = int16_t(number);
    errors.error_message = error_text(number);
}

// A failure here is a returned error number, not a run-time error state that
// must be left: there is nothing to end, and the guard pattern's callers keep
// the call where the handling of a failure ends.
void end_error_handling() {}

std::string error_box_text(int16_t code) {
    // The code's own text: error_message may be of a later failure (a rescue
    // that failed too) or of none when the code was set by hand.
    std::string message = error_text(code);
    if (!is_file_error(code)) return message;
    return to_upper(errors.current_file_name) + "≡≡"_cp + message;
}

std::string command_error_text(int number) {
    switch (number) {
    case dos_error::disk_full: return "Der Datenträger ist voll.";
    case dos_error::write_protected:
        return "Schreiben ist hier nicht erlaubt (keine Berechtigung oder schreibgeschützt).";
    case dos_error::access_denied: return "Der Zugriff ist nicht erlaubt.";
    case dos_error::file_not_found: return "Die Datei gibt es nicht.";
    case dos_error::path_not_found: return "Das Verzeichnis gibt es nicht.";
    case dos_error::device_io:
    case dos_error::disk_defect: return "Ein- oder Ausgabefehler des Datenträgers.";
    default: return cp437::to_utf8(error_text(number));
    }
}

std::string command_file_error(const std::string& utf8_path, int number) {
    if (dos_host_is_directory(utf8_path)) return utf8_path + " ist ein Verzeichnis.";
    return utf8_path + ": " + command_error_text(number);
}

std::string command_output_error(int number) {
    return number ? "Die Ausgabe: " + command_error_text(number) : "Die Ausgabe konnte nicht geschrieben werden.";
}
