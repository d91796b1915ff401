// Taking the data directory: its check, its lock and the sweep, with the
// reasons a writing program cannot go on; and the files in it that are the
// program's own.
#include "base/data_dir.h"

#include "platform/files/bulk_files.h"
#include "platform/files/data_dir.h"
#include "platform/files/dos.h"

// Checks the directory, locks it and then sweeps it, stopping at the first step that fails. reason
// is written only on failure. Neither switch has a default, so a new enumerator without a case of
// its own would pass as success.
bool take_data_dir(std::string& reason) {
    const std::string dir = dos_home_dir();
    switch (data_dir_check()) {
    case DataDirProblem::none: break;
    case DataDirProblem::not_a_directory:
        reason = "Das Datenverzeichnis " + dir + " ist kein Verzeichnis.";
        return false;
    case DataDirProblem::cannot_create:
        reason = "Das Datenverzeichnis " + dir + " kann nicht angelegt werden.";
        return false;
    case DataDirProblem::not_writable:
        reason = "In das Datenverzeichnis " + dir + " kann nicht geschrieben werden.";
        return false;
    }
    switch (data_dir_lock()) {
    case DataDirLock::taken: break;
    case DataDirLock::busy:
        reason = "Das Datenverzeichnis " + dir + " wird schon von einem anderen gedan benutzt.";
        return false;
    case DataDirLock::failed: reason = "Das Datenverzeichnis " + dir + " kann nicht gesperrt werden."; return false;
    }
    // The sweep waits for the lock: before that, the temporary files could belong to a save still
    // running in another process.
    sweep_replacement_temps();
    return true;
}

ProtectedFiles own_data_files() {
    ProtectedFiles own;
    own.dirs = dos_drive_dirs();
    // The home directory goes in front of the drives' directories, so it is covered even when no
    // drive maps to it.
    own.dirs.insert(own.dirs.begin(), dos_home_dir());
    own.names = {"GEDANKEN.TEL", "GEDANKEN.INI", "GEDANKEN.BAK", "GEDANKEN.IMP", "AT.NRT",
                 "PAX.INI",      "PAX.PRG",      "GEDAN.PKS",    "GEDANKEN.DRK", data_dir_lock_name()};
    // Covers the sixteen names AT.N0 to AT.N15, whether or not those files exist.
    for (int n = 0; n <= 15; ++n) own.names.push_back("AT.N" + std::to_string(n));
    return own;
}
