// The one rule for a failed save: told and kept open first, then into a
// rescue file, and only when that fails too the question whether to give
// the text up.
#include "ui/save_failure.h"

#include "base/globals.h"
#include "base/sound.h"
#include "platform/files/rescue.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/menus.h"

namespace {

// Asked when neither the file nor a rescue file took the text: true only
// for the second answer, which gives the text up.
bool ask_to_discard() {
    play_sound(sound_error);
    colours_red(6, 2);
    int answer = 0;
    ask_two_way(6, 24, "ACHTUNG", "Weiter bearbeiten", "Text verwerfen (Textverlust)", "wv", answer, program.help_file,
                "Datenverlust");
    restore_colours();
    return answer == 2;
}

}  // namespace

SaveVerdict rescue_or_ask(const FailedSave& save, std::string& rescue_path) {
    int16_t rescue_error =
        int16_t(rescue_write(save.rescue_name.empty() ? save.file : save.rescue_name, save.bytes(), rescue_path));
    if (rescue_error == 0) return SaveVerdict::rescued;
    rescue_path.clear();
    report_unrescued_text(save.file, save.error, rescue_error);
    return ask_to_discard() ? SaveVerdict::discarded : SaveVerdict::stay;
}

SaveVerdict after_failed_save(SaveFailures& failures, const FailedSave& save, std::string& rescue_path) {
    rescue_path.clear();
    if (++failures.count < 2) {
        report_file_error(save.file, save.error);
        return SaveVerdict::stay;
    }
    SaveVerdict verdict = rescue_or_ask(save, rescue_path);
    if (verdict == SaveVerdict::rescued) report_rescued_text(save.file, save.error, rescue_path);
    return verdict;
}
