// Large files as a whole: opening a record file only to read it, a
// read-only mapping of it, and replacing a file through a new file written
// beside it in pieces, synced and renamed over the old one, so that nothing
// but a complete new file ever takes the old one's place. dos_replace_file
// and every other writer of whole files go through the same replacement, so
// one fault hook reaches them all. Error numbers as in platform/dos.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
    std::string target_path;  // host path it is renamed to (what a symbolic link names)
    std::string dir;          // their directory, synced after the rename
    int mode = 0;             // of the old file, or of a new one
    bool replaces = false;    // an old file exists
};
// Creates the new file beside dos_path and reserves size bytes for it, so
// a disk without room for the copy fails here (61) before anything is written.
// An old file without write permission gives 75 and stays.
int replace_begin(const std::string& dos_path, int64_t size, FileReplacement& r);
// The same for a host path.
int replace_begin_host(const std::string& host_path, int64_t size, FileReplacement& r);
int replace_write(FileReplacement& r, const char* data, size_t length);
// Appends the old file's bytes from offset to its end, in blocks.
int replace_copy_old(FileReplacement& r, int64_t offset);
// Syncs the new file and renames it over the old one.
int replace_commit(FileReplacement& r);
// Drops the new file; the old one is untouched.
void replace_abandon(FileReplacement& r);

// A host path that names a pipe, a terminal or another device (/dev/stdout,
// a named pipe, a process substitution) is written as a stream: there is
// no file to replace. Gives it opened for writing, or nullptr with error 0
// when the path is no such thing (a file, nothing yet), or with the error
// number when it could not be opened.
std::FILE* open_host_stream(const std::string& host_path, int& error);

// Names of the new files while they are written: a leading ".gedan-" and
// six letters or digits.
bool is_replacement_temp_name(const std::string& name);
// Removes the new files an interrupted replacement left in the data
// directory (only names of that pattern); gives how many went.
int sweep_replacement_temps();
// The same for any host directory (the target directory of a copy).
int sweep_replacement_temps_in(const std::string& host_dir);

// Test hooks. The step-th operation of the next replacements (1 the
// creation, 2 the reservation, then every write, the sync and the rename)
// fails with err; 0 switches it off.
void replace_inject_fault(int step, int err);
// The nth operation of one kind fails with err (nth counts from the hook's
// setting, over all replacements); err 0 switches it off.
enum class ReplaceStep { create, reserve, write, sync, rename };
void replace_inject_fault_at(ReplaceStep kind, int nth, int err);
// Operations of a kind done since the last hook was set (whether or not one failed).
int replace_step_count(ReplaceStep kind);
