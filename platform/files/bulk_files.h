// Large files as a whole: opening a record file only to read it, a
// read-only mapping of it, and replacing a file through a new file written
// beside it in pieces, synced and renamed over the old one, so that nothing
// but a complete new file ever takes the old one's place. dos_replace_file
// and every other writer of whole files go through the same replacement, so
// one fault hook reaches them all. Error numbers as in platform/files/dos.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/dos.h"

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
//
// Links on the way to the target are followed, so a link stays and the file
// it names is replaced; but, as the kernel's link protection has it, a link
// in a sticky directory that anyone may write (/tmp) is followed only when
// it belongs to the user or to the directory's owner, whatever
// fs.protected_symlinks says; any other gives 75 and nothing is written.
// Links in the data directory and in the drives are the user's own and are
// always followed. The path is walked once, a component at a time through
// the directory above it, and the target's directory is held open: the new
// file is made, and renamed, in that directory, so a name on the path
// swapped after the walk cannot send the write elsewhere. A replaced file
// keeps its owner and group where the process may set them, and its mode.
struct FileReplacement {
    int fd = -1;
    int dir_fd = -1;        // the target's directory, held open
    std::string name;       // the target's name in it
    std::string temp_name;  // the new file's name in it
    std::string temp_path;  // host paths of the two and of the directory, as walked (messages, tests)
    std::string target_path;
    std::string dir;
    int mode = 0;                // of the old file, or of a new one
    bool replaces = false;       // an old file exists
    std::string protected_name;  // the protected file the target is, when refused for it
    // Written pages go to the disk as they come and leave the page cache
    // behind the writer (replace_stream_to_disk); the offsets of that.
    bool to_disk = false;
    int64_t written = 0, pushed = 0, dropped = 0;
};

// Files a writer is told to leave alone (an export, the program's own
// files): a name, in any case, in one of the directories, or the same file
// as one of them under any other name (a link, a second path).
struct ProtectedFiles {
    std::vector<std::string> dirs;   // host directories
    std::vector<std::string> names;  // file names in them
};

// Creates the new file beside dos_path and reserves size bytes for it, so
// a disk without room for the copy fails here (61) before anything is written.
// An old file without write permission gives 75 and stays.
int replace_begin(const std::string& dos_path, int64_t size, FileReplacement& r);
// What a replacement of a host path does besides.
struct ReplaceOptions {
    const ProtectedFiles* protect = nullptr;  // a target among them gives 75, protected_name set
    bool sweep = false;  // first removes what interrupted replacements left in the target's directory
};
// The same for a host path.
int replace_begin_host(const std::string& host_path, int64_t size, FileReplacement& r,
                       const ReplaceOptions& options = {});
int replace_write(FileReplacement& r, const char* data, size_t length);
// For a new file of gigabytes written once from start to end (the sort):
// each few megabytes go to the disk while the next are written and are
// then dropped from the page cache, so the kernel reuses the same pages
// instead of finding gigabytes of new ones, and the final sync has little
// left to do.
void replace_stream_to_disk(FileReplacement& r);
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

// Names of the new files while they are written: ".gedan-", the writer's
// process id, "-" and six letters or digits (".gedan-4711-a1B2c3"); also the
// older names without the process id (".gedan-a1B2c3").
bool is_replacement_temp_name(const std::string& name);
// The sweeps remove what interrupted replacements left, and only that: a
// regular file of this user whose name carries the id of a process that no
// longer runs. Each gives how many files went.
// The data directory, which its lock keeps for this program alone: also
// every older name.
int sweep_replacement_temps();
// Any host directory (ReplaceOptions::sweep does it in a target's directory).
int sweep_replacement_temps_in(const std::string& host_dir);
// The directories of the drives that exist (none is created).
int sweep_drive_temps();

// For a signal handler that ends the process: removes the new files being
// written now. Only async-signal-safe calls.
void replace_remove_live_temps();

// The fuzz targets write thousands of files a second: no fsync for them.
void replace_skip_sync(bool skip);

// Test hooks. The step-th operation of the next replacements (1 the
// creation, 2 the reservation, then every write, the sync and the rename)
// fails with err; 0 switches it off.
void replace_inject_fault(int step, int err);
// The nth operation of one kind fails with err (nth counts from the hook's
// setting, over all replacements); err 0 switches it off.
enum class ReplaceStep { create, reserve, write, sync, rename };
void replace_inject_fault_at(ReplaceStep kind, int nth, int err);
// The nth operation of one kind raises sig just before it is done (a signal
// that comes while a command writes).
void replace_inject_signal_at(ReplaceStep kind, int nth, int sig);
// Operations of a kind done since the last hook was set (whether or not one failed).
int replace_step_count(ReplaceStep kind);
