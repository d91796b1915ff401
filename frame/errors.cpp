// Error numbers and their German texts, and the " FEHLER " box. Operations
// only record a number (describe_error); the caller decides to show it.
#include "frame/errors.h"

#include <vector>

#include "platform/cp437.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/text.h"

// Turns error numbers into German text and shows them in a red box. describe_error puts the number
// in the caller's code and its text in the shared errors record; show_error_box later combines
// that code with the record. For file errors the record's current file name must be set by then.
ErrorState errors;

namespace {

struct ErrorEntry {
    int number;
    std::string text;
};

const std::vector<ErrorEntry>& error_table() {
    static const std::vector<ErrorEntry> table = {
        {24, "Keine Quittung für Datensendung!"_cp},
        {25, "Hardwarefehler!"_cp},
        {27, "Ihr Drucker ist nicht bereit!"_cp},
        {53, "Die Datei ist nicht vorhanden!"_cp},
        {57, "Fehler bei Peripheriegerät!"_cp},
        {61, "Die Diskette ist voll!"_cp},
        {62, "Keine Daten in Datei!"_cp},
        {64, "Unzulässiger Dateiname!"_cp},
        {68, "Das Peripheriegerät ist nicht verfügbar!"_cp},
        {70, "Der Datenträger ist schreibgeschützt!"_cp},
        {71, "Ihr Laufwerk ist nicht bereit!"_cp},
        {72, "Der Datenträger ist defekt!"_cp},
        {75, "Der Zugriff ist gesperrt!"_cp},
        {76, "Das Verzeichnis existiert nicht!"_cp},
    };
    return table;
}

}  // namespace

// A number without a table entry, such as 26, gets the general text with the number appended, so
// the result is never empty.
std::string error_text(int number) {
    for (const ErrorEntry& e : error_table())
        if (e.number == number) return e.text;
    return "Undefinierter Fehler, FehlerCode:" + number_text(number);
}

// Decides whether the box names the current file: 53 does, 64 shows its message alone.
bool is_file_error(int number) {
    switch (number) {
    case 53: case 61: case 62: case 70: case 71: case 72: case 75: case 76:
        return true;
    default:
        return false;
    }
}

void describe_error(int16_t& code, int number) {
    code = int16_t(number);
    errors.error_message = error_text(number);
}

void end_error_handling() {}

std::string error_box_text(int16_t code) {
    // A code set without describe_error still gets its own text, not an empty box.
    std::string message = errors.error_message.empty() ? error_text(code) : errors.error_message;
    // The code alone decides on the file name, even when the message comes from the record.
    if (!is_file_error(code)) return message;
    return to_upper(errors.current_file_name) + "≡≡"_cp + message;
}

void show_error_box(int16_t code) {
    // Zero means no error: no box opens and the colours stay untouched.
    if (code == 0) return;
    colours_red(6, 2);
    show_text_menu(2, 4, " FEHLER ", error_box_text(code));
    restore_colours();
}
