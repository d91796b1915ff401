// GEDANKEN.DRK and PAX.INI as anyone may leave them: arbitrary bytes are
// loaded through the settings form's silent load and the state file reader,
// which must take whatever they find without failing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/frame.h"
#include "frame/base/globals.h"
#include "platform/dos.h"
#include "settings/form.h"
#include "settings/settings.h"

namespace {

std::string data_dir() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/gedan-settings-fuzz-XXXXXX";
        std::string d = mkdtemp(tmpl);
        setenv("GEDAN_HOME", d.c_str(), 1);
        setenv("XDG_DATA_HOME", d.c_str(), 1);
        dos_init();
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string dir = data_dir();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(dir + "/GEDANKEN.DRK", std::ios::binary) << bytes;
    std::ofstream(dir + "/PAX.INI", std::ios::binary) << bytes;
    program.home_dir = "C:\\";
    run_settings_form(1);
    if (settings.backup_drive.size() != 1 || settings.backup_drive[0] < 'A' || settings.backup_drive[0] > 'Z')
        std::abort();
    if (settings.owner_name.size() > 40 || settings.start_codes.size() > 48) std::abort();
    load_state_files();
    return 0;
}
