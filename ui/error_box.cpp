// The " FEHLER " box: the recorded error's text shown as a notice menu that
// can only be left, in the red scheme.
#include "ui/error_box.h"

#include "base/errors.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/text.h"

// Tells the user of failed or refused file operations by composing a text and showing it in a menu
// box. Each box sits between colours_red and restore_colours, which must stay paired or the
// caller's scheme is not the one that comes back. A code of 0 therefore returns before the first
// of them.
void show_error_box(int16_t code) {
    if (code == 0) return;
    colours_red(6, 2);
    show_text_menu(2, 4, " FEHLER ", error_box_text(code));
    restore_colours();
}

void report_file_error(const std::string& file, int16_t code) {
    if (code == 0) return;
    // Set before the box text is made, since the texts of file errors take the name from here.
    errors.current_file_name = file;
    show_error_box(code);
}

namespace {

// The path in pieces the box can show.
std::string path_lines(const std::string& rescue_path) {
    // Converted before cutting: in CP437 a character is one byte, so no cut can split one.
    std::string path = cp437::from_utf8(rescue_path), text;
    constexpr size_t kWidth = 66;
    // A path of 140 bytes gives pieces of 66, 66 and 8, each led by the separator; an empty path
    // gives nothing.
    for (size_t at = 0; at < path.size(); at += kWidth) text += "≡"_cp + path.substr(at, kWidth);
    return text;
}

}  // namespace

void report_rescued_text(const std::string& file, int16_t code, const std::string& rescue_path) {
    errors.current_file_name = file;
    std::string text = error_box_text(code) + "≡≡Der Text steht jetzt in:"_cp + path_lines(rescue_path);
    colours_red(6, 2);
    show_text_menu(2, 4, " FEHLER ", text);
    restore_colours();
}

// Puts the file name into the text itself and leaves errors.current_file_name alone. With
// save_error 0 the save's part is left out and the wording drops its "Auch".
void report_unrescued_text(const std::string& file, int16_t save_error, int16_t rescue_error) {
    std::string text = to_upper(file);
    if (save_error != 0) text += "≡≡"_cp + error_text(save_error);
    text += (save_error != 0 ? "≡≡Auch eine Rettungsdatei ging nicht:≡"_cp : "≡≡Eine Rettungsdatei ging nicht:≡"_cp) +
            error_text(rescue_error);
    colours_red(6, 2);
    show_text_menu(2, 4, " FEHLER ", text);
    restore_colours();
}

void report_changed_file(const std::string& file, const std::string& rescue_path) {
    std::string text = to_upper(file) + "≡≡wurde inzwischen von außen geändert und bleibt so."_cp;
    // An empty path means no text was moved, so the box names only the changed file.
    if (!rescue_path.empty()) text += "≡≡Ihr Text steht jetzt in:"_cp + path_lines(rescue_path);
    colours_red(6, 2);
    show_text_menu(2, 4, changed_file_title(), text);
    restore_colours();
}

std::string changed_file_title() { return " ACHTUNG: Datei inzwischen geändert "_cp; }
