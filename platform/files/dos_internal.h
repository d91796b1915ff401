// What the three parts of the DOS file layer share (paths and drives, whole
// files, record files): the emulated drive state, the parsing and resolving
// of DOS paths, and the injected faults of the tests. Not for callers outside
// platform/dos_*.cpp.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct FileStamp;

namespace dos_internal {

struct DosState {
    bool initialised = false;  // dos_init has run
    std::string home;          // host directory of drive C:
    char current = 'C';        // the emulated current drive
    int32_t found_size = 0;    // size of the file find_first found last
    int fault_errno = 0;       // errno of injected write failures
    int fault_count = 0;       // how many writes still fail
    int fault_partial = -1;    // bytes a failing record write writes first, -1: none
    int64_t fake_free[26] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                             -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // disk_free per drive, -1 = real
};
extern DosState dos;

// A DOS path taken apart: its drive letter and its components.
struct DosPath {
    char drive = 'C';
    std::vector<std::string> parts;
};

// dos_init when it has not run yet.
void ensure_init();
bool is_directory(const std::string& host);
bool is_wild(const std::string& s);
// Drive, components and their checks; an error number for a bad name.
int parse_dos_path(const std::string& path, DosPath& out);
// Host directory of all components but the last; path_not_found when one is missing.
int resolve_dir(const DosPath& p, std::string& dir);
// The host path of the whole parsed path.
int resolve_parsed(const DosPath& p, std::string& host);
// $HOME, else the password entry's home.
std::string user_home();
// mkdir -p; the directories it creates get the mode.
bool make_dirs(const std::string& path, mode_t mode);
// Mode of a new file: 0666 less the umask.
mode_t new_file_mode();
// True (with errno set) when an injected fault hits this write.
bool injected_fault();
// The user may write this existing file (its stat given): write permission
// and at least one write bit, so that a read-only file stays so for root.
bool writable(const std::string& host, const struct stat& st);
// The stamp of a file by its stat.
FileStamp file_stamp_from(const struct stat& st);

}  // namespace dos_internal
