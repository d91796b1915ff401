// The settings: the form that edits them, GEDANKEN.DRK that keeps them, and
// the conversion of the form's texts into the global record. The form
// comes back on the first wrong value until every value is acceptable.
#include "settings/settings.h"

#include "base/errors.h"
#include "base/globals.h"
#include "base/sound.h"
#include "platform/text/cp437.h"
#include "settings/form.h"
#include "ui/error_box.h"
#include "ui/formview.h"
#include "ui/save_failure.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

// Holds the program's settings and runs the form that loads, edits and checks them.
// run_settings_form repeats settings_form_round until it returns false; each round runs the form
// viewer, converts the field texts into the global record and checks it. What a round learns, such
// as the field to return to, the edit mode and the number of failed saves, is kept in the
// SettingsForm for the next one. Texts and record are separate, so a correction to one does not
// show in the other.
Settings settings;

namespace {

// Form viewer modes.
constexpr int kLoadOnly = 1;
constexpr int kEditAsIs = 3;

std::string field_text(const std::vector<std::string>& values, int i) {
    return size_t(i) < values.size() ? values[size_t(i)] : std::string();
}

// Looks at the first character only, and lower-case letters do not pass.
bool is_drive_letter(const std::string& text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

// Marks a wrong field: the signal is counted, the text shows "?".
void mark_fault(SettingsCheck& check, std::vector<std::string>& values, int field) {
    ++check.faults;
    // The field marked last wins: with both the page length and the left margin wrong, faults is 2
    // and the form returns to field 3.
    check.revisit = field;
    // The list may be shorter than the form, as missing fields count as empty.
    if (values.size() <= size_t(field)) values.resize(size_t(field) + 1);
    values[size_t(field)].assign(1, '?');
}

}  // namespace

// The lists run in parallel, and the field number is the index in each. settings_from_texts reads
// the values by the same numbers, so a new or moved field has to be changed there and in
// kSettingsFields as well.
SettingsFields settings_fields() {
    SettingsFields f;
    f.labels = {"",
                "BlattLänge   ···················· (0, 50-90)"_cp,
                "Oberer Rand  ························  (0-9)"_cp,
                "Linker Rand  ························ (0-20)"_cp,
                "Leerzeile zwischen 2 Textzeilen  ····  (J/N)"_cp,
                "Steuerzeichen(1)",
                "Steuerzeichen(2)",
                "DatensicherungsLaufwerk  ············  (A-Z)"_cp,
                "Ihr Name ......."};
    f.masks = {"", "##", "#", "##", "?", std::string(48, 'L'), std::string(48, 'L'), "X", std::string(40, 'l')};
    f.help = {"",
              "BlattLänge Ihres Druckers (in Zeilen gezählt)"_cp,
              "Oberer Randabstand beim Drucken (in Leerzeilen gezählt)"_cp,
              "Linker Randabstand beim Drucken (in Leerzeichen gezählt)"_cp,
              "Bei 'J' wird beim Drucken jeweils 1 Leerzeile eingefügt (Ja oder Nein)"_cp,
              "Druckersteuerzeichen am Anfang des Druckens (Dezimal)",
              "Druckersteuerzeichen nach Beendigung des Druckens (Dezimal)",
              "Einen Buchstaben von 'A' bis 'Z' eingeben, wahrscheinlich 'A' oder 'B'",
              "Der Text wird in der Kopfzeile ausgegeben"};
    f.values.assign(kSettingsFields + 1, "");
    f.rows = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    return f;
}

Settings settings_from_texts(const std::vector<std::string>& values) {
    Settings s;
    s.page_length = number_int(field_text(values, 1));
    s.top_margin = number_int(field_text(values, 2));
    s.left_margin = number_int(field_text(values, 3));
    // Just a capital "J" turns the spacer line on; an empty field or other text means none.
    s.blank_lines = field_text(values, 4) == "J" ? 1 : 0;
    s.start_codes = field_text(values, 5);
    s.end_codes = field_text(values, 6);
    s.backup_drive = field_text(values, 7);
    s.owner_name = field_text(values, 8);
    return s;
}

SettingsCheck check_settings(Settings& s, std::vector<std::string>& values) {
    SettingsCheck check;
    // Zero skips the range test. Of the positive values 50 and 90 are accepted, 49 and 91 are
    // marked.
    if (s.page_length > 0 && (s.page_length < 50 || s.page_length > 90)) mark_fault(check, values, 1);
    if (s.left_margin > 20) mark_fault(check, values, 3);
    if (!is_drive_letter(s.backup_drive)) s.backup_drive.assign(1, 'A');
    return check;
}

SettingsForm settings_form(int mode) {
    SettingsForm form;
    form.fields = settings_fields();
    form.texts = {program.home_dir + "GEDANKEN.DRK", "Einstellungen", " Einstellungen "};
    // top row, left column, first field, -, -, form mode, -, -, help line on row 1
    form.cfg = {6, 5, 1, 0, 0, mode, 0, 0, 1};
    return form;
}

namespace {

// Trailing blanks are ignored, because an empty field may stand in the file as a single blank.
bool texts_changed(const SettingsForm& form) {
    for (int i = 1; i <= kSettingsFields; ++i)
        if (rtrim(field_text(form.fields.values, i)) != rtrim(field_text(form.as_loaded, i))) return true;
    return false;
}

// The settings file as it would stand.
std::string settings_file_bytes(const std::vector<std::string>& values) {
    // Lines are found by position, so an empty field before the last filled one is written as a
    // blank, while empty ones after it are dropped. Fields 1 and 3 holding "66" and "5" give "66",
    // " " and "5", each with CR LF; a form without text gives no bytes.
    int last = 0;
    for (int i = 1; i <= kSettingsFields; ++i)
        if (!rtrim(field_text(values, i)).empty()) last = i;
    std::string bytes;
    for (int i = 1; i <= last; ++i) {
        std::string text = rtrim(field_text(values, i));
        bytes += (text.empty() ? std::string(" ") : text) + "\r\n";
    }
    return bytes;
}

// After a failed save; true when the form is to come back. Texts as the
// file holds them lose nothing and are only told; changed ones follow the
// save rule (ui/save_failure.h).
bool settings_save_failed(SettingsForm& form, int16_t err) {
    const std::string& file = form.texts[form_text::file];
    if (!texts_changed(form)) {
        report_file_error(file, err);
        return false;
    }
    std::string path;
    FailedSave save{file, err, "", [&form] { return settings_file_bytes(form.fields.values); }};
    if (after_failed_save(form.save_failures, save, path) != SaveVerdict::stay) return false;
    form.cfg[form_cfg::mode] = kEditAsIs;
    return true;
}

}  // namespace

bool settings_form_round(SettingsForm& form) {
    SettingsFields& f = form.fields;
    int mode = form.cfg[form_cfg::mode];
    if (mode != kLoadOnly && mode != kEditAsIs && !form.loaded) {
        // Read first, so that a failed save can tell whether anything changed.
        form.cfg[form_cfg::mode] = kLoadOnly;
        run_form_view(f.labels, f.masks, f.values, f.rows, form.texts, form.cfg, f.help);
        form.as_loaded = f.values;
        form.loaded = true;
        form.cfg[form_cfg::mode] = mode = kEditAsIs;
    }
    run_form_view(f.labels, f.masks, f.values, f.rows, form.texts, form.cfg, f.help);
    int16_t save_error = mode == kLoadOnly ? 0 : errors.last_error_code;
    settings = settings_from_texts(f.values);
    SettingsCheck check = check_settings(settings, f.values);
    if (mode == kLoadOnly) return false;
    if (check.revisit == 0) return save_error != 0 && settings_save_failed(form, save_error);
    for (int i = 0; i < check.faults; ++i) play_sound(sound_error);
    report_file_error(form.texts[form_text::file], save_error);
    form.cfg[form_cfg::first_field] = check.revisit;
    form.cfg[form_cfg::mode] = kEditAsIs;
    return true;
}

void run_settings_form(int mode) {
    SettingsForm form = settings_form(mode);
    flush_keyboard();
    while (settings_form_round(form)) {}
}
