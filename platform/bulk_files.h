// Large files as a whole: opening a record file only to read it, a
// read-only mapping of it, and replacing a file through a new file written
// beside it in pieces, synced and renamed over the old one, so that nothing
// but a complete new file ever takes the old one's place (dos_replace_file
// does the same for a file held in memory). Error numbers as in platform/dos.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos.h"

// Opens an existing file for reading only; 53 when it is missing. Creates nothing.
int record_open_read_only(const std::string& dos_path, RecordFile& f);

// The first length bytes of an open file, mapped read-only (nullptr for 0).
struct FileMapping {
    const char* data = nullptr;
    size_t length = 0;
};
int map_record_file(RecordFile& f, size_t length, FileMapping& m);
void unmap_record_file(FileMapping& m);

// A new file being written beside the one it replaces.
struct FileReplacement {
    int fd = -1;
    std::string temp_path;    // host path of the new file
    std::string target_path;  // host path it is renamed to
    std::string dir;          // their directory, synced after the rename
    int mode = 0;             // of the old file, or of a new one
};
// Creates the new file beside dos_path and reserves size bytes for it, so
// a disk without room for the copy fails here (61) before anything is written.
int replace_begin(const std::string& dos_path, int64_t size, FileReplacement& r);
int replace_write(FileReplacement& r, const char* data, size_t length);
// Syncs the new file and renames it over the old one.
int replace_commit(FileReplacement& r);
// Drops the new file; the old one is untouched.
void replace_abandon(FileReplacement& r);

// Test hook: the step-th operation of the next replacements (1 the creation,
// 2 the reservation, then every write, the sync and the rename) fails with
// err. 0 switches it off.
void replace_inject_fault(int step, int err);
