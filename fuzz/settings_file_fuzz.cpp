// GEDANKEN.DRK and PAX.INI as anyone may leave them: arbitrary bytes are
// loaded through the settings form's silent load and the state file reader,
// which must take whatever they find without failing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/globals.h"
#include "frame/frame.h"
#include "fuzz_files.h"
#include "settings/form.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_put_file("GEDANKEN.DRK", data, size);
    fuzz_put_file("PAX.INI", data, size);
    program.home_dir = "C:\\";
    run_settings_form(1);
    if (settings.backup_drive.size() != 1 || settings.backup_drive[0] < 'A' || settings.backup_drive[0] > 'Z')
        std::abort();
    if (settings.owner_name.size() > 40 || settings.start_codes.size() > 48) std::abort();
    load_state_files();
    return 0;
}
