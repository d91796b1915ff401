// Files in DOS terms, in three parts: drives, DOS paths and wildcards over
// the host's directories (dos_paths.cpp); whole files (dos_files.cpp); files
// of fixed-length records (dos_records.cpp). Every function that can fail
// returns a DOS error number (0 = none, names in platform/files/dos_error.h, German
// texts in base/errors.h). Paths are CP437 bytes; host names are their
// UTF-8 form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos_error.h"

// --- drives and paths -------------------------------------------------------------

// Drive C: is the data directory ($GEDAN_HOME, else $XDG_DATA_HOME/gedan, else
// ~/.local/share/gedan); X: is $GEDAN_DRIVE_X; A: and B: default under
// $XDG_DATA_HOME/gedan-drives. Called once at start (and by tests after they
// change the environment). Creates the data directory unless create_home is
// false (for commands that only read).
void dos_init(bool create_home = true);
// Host path of drive C:, the data directory.
std::string dos_home_dir();
// True when the data directory does not exist yet (rather than being unusable).
bool dos_home_missing();
// True when GEDAN_HOME names the data directory (rather than the default).
bool dos_home_chosen();
// Host directories of the drives other than C: that exist; creates none.
std::vector<std::string> dos_drive_dirs();
// The host directory a drive letter stands for, whether it exists or not;
// "" for a letter that stands for none.
std::string dos_drive_host_dir(char letter);
// True when this user may make files in the drive's directory.
bool dos_drive_writable(char letter);

// "C:\" (the program's own directory, with its trailing backslash).
std::string program_dir_of();
// "C:" at start; the emulated current drive.
std::string current_drive();
// Makes "D:" (or "D") current. Returns drive_not_ready when the drive does not exist.
int select_drive(const std::string& drive);
// Bytes free to the user on the current drive, -1 when it is not ready.
int64_t disk_free();

// Search for the first file matching a pattern with wildcards in its last
// component. Returns -1 when one was found, 0 otherwise; found_size then
// gives its size.
int find_first(const std::string& pattern);
int32_t found_size();
// All matching names (host paths), sorted.
std::vector<std::string> dos_glob(const std::string& pattern);

// DOS path to host path. A path the user typed that starts with "/" or "~/"
// is a host path. Components are matched case-insensitively against what
// exists; ".." never climbs above the drive root. Returns an error number.
int dos_resolve(const std::string& dos_path, std::string& host_path);
int dos_resolve_user_path(const std::string& typed, std::string& host_path);

// DOS wildcard match of one name ("at.n??" matches AT.N1, AT.N15, AT.NRT).
bool dos_wildcard_match(const std::string& pattern, const std::string& name);

// --- whole files ---------------------------------------------------------------

// Whole-file access. read gives file_not_found when the file is missing.
int dos_read_file(const std::string& dos_path, std::string& bytes);
// Same, for a path the user typed (or a DOS path); at most max_bytes of it.
int dos_read_user_file(const std::string& typed, std::string& bytes, size_t max_bytes = SIZE_MAX);
struct RecordFile;
// Opens a file (a path the user typed, or a DOS path) to read it a block
// at a time: regular files only (75 for anything else), read-only.
int dos_open_user_file(const std::string& typed, RecordFile& f);
// Up to len bytes from offset; got is 0 at the end of the file.
int dos_read_block(RecordFile& f, int64_t offset, char* buf, size_t len, size_t& got);
// Same, for a host path as it stands (a file named on the command line,
// relative to the working directory); a pipe or a device is read to its end.
int dos_read_host_file(const std::string& host_path, std::string& bytes, size_t max_bytes = SIZE_MAX);
// Same, refusing a file longer than max_bytes: too_large is then set and
// bytes is empty. A regular file is refused by its size before it is read.
int dos_read_host_file(const std::string& host_path, std::string& bytes, size_t max_bytes, bool& too_large);
// Opens a host path as it stands (a file named on the command line) to read
// it from its start to its end a block at a time: a regular file, or a pipe
// or a device (/dev/stdin), for which stream is set (no size is known); 75
// for anything else.
int dos_open_host_input(const std::string& host_path, RecordFile& f, bool& stream);
// The next bytes of such a file, up to len; got is 0 at its end.
int dos_read_next(RecordFile& f, char* buf, size_t len, size_t& got);
// Replaces a whole file by complete new contents, safely: the bytes are
// written to a temporary file beside it, which is flushed to disk (fsync) and
// renamed over the old name, and then the directory is synced. On any failure
// the old file is untouched (a missing one stays missing, no partial file
// appears) and the error number is returned. A symbolic link stays and the
// file it names is replaced; the file keeps its mode. A record file held open
// keeps reading the old contents until it is opened again.
int dos_replace_file(const std::string& dos_path, const std::string& bytes);
// Same, for a path the user typed (a host path "/..." or "~/..." too); with
// protect, a target among those files gives 75 (bulk_files.h).
struct ProtectedFiles;
int dos_replace_user_file(const std::string& typed, const std::string& bytes, const ProtectedFiles* protect = nullptr);
// Text-line files are written the same way.
inline int dos_write_file(const std::string& dos_path, const std::string& bytes) {
    return dos_replace_file(dos_path, bytes);
}
inline int dos_write_user_file(const std::string& typed, const std::string& bytes) {
    return dos_replace_user_file(typed, bytes);
}
// Deletes matching files; file_not_found when none matched.
int dos_delete(const std::string& pattern);
// Deletes one file named by a path the user typed (or a DOS path); file_not_found when missing.
int dos_delete_user_file(const std::string& typed);
bool dos_exists(const std::string& dos_path);
int dos_file_size(const std::string& dos_path, int64_t& size);

// --- changes from outside ---------------------------------------------------------

// What a file was when the program read or last wrote it, or that there
// was none. Another program (a sync tool, an editor, a second machine on a
// share) has changed it when any of these differ; the change time is set by
// every write and by every setting of the times, so a file rewritten in
// place with its old size and modification time (touch -r) is seen too.
struct FileStamp {
    bool present = false;  // the file existed
    int64_t size = 0;
    int64_t mtime_ns = 0;  // last modification, nanoseconds since the epoch
    int64_t ctime_ns = 0;  // last change of the file or its status; no tool sets it back
    uint64_t inode = 0;
    uint64_t device = 0;
};
// The stamp of the file a DOS path or a typed path names; present is false
// when there is none.
FileStamp dos_file_stamp(const std::string& path);
bool same_file_stamp(const FileStamp& a, const FileStamp& b);

// --- record files ----------------------------------------------------------------

// Fixed-length records (the card file): open for read and write, creating it.
// A read past the end fills the rest of the buffer with zero bytes; it gives
// no_data only when not one byte lay within the file. Writes are synced.
struct RecordFile {
    int fd = -1;
    std::string host;        // the path it was opened under, to tell a change from outside
    FileStamp known;         // the file as opened or last written here
    bool read_only = false;  // opened to be read only: every write gives 75
};
// A file this user may not write, or that nobody may write (0444, for root
// too), is opened to be read only.
int record_open(const std::string& dos_path, RecordFile& f);
// Whether writes may go to the open file.
bool record_writable(const RecordFile& f);
int record_read(RecordFile& f, int64_t offset, char* buf, int len);
int record_write(RecordFile& f, int64_t offset, const char* buf, int len);
int record_length(RecordFile& f, int64_t& len);
void record_close(RecordFile& f);
// True when the file under the record file's path is no longer the one it
// holds as opened or last written (replaced, changed, deleted).
bool record_changed_outside(const RecordFile& f);

// Holds a record file for a scope (the card view's visit) and closes it on
// every way out, an error or an exception included:
//     RecordFileHolder cards;
//     if (int err = record_open(name, cards.file)) ...
struct RecordFileHolder {
    RecordFile file;
    RecordFileHolder() = default;
    RecordFileHolder(const RecordFileHolder&) = delete;
    RecordFileHolder& operator=(const RecordFileHolder&) = delete;
    ~RecordFileHolder() { record_close(file); }
};

// errno to DOS error number.
int dos_error_from_errno(int e);
// True when a host path names a directory (through links).
bool dos_host_is_directory(const std::string& host_path);

// Test hook: the next n writes fail with this errno (0 switches it off).
void dos_inject_write_fault(int err, int count = 1);
// Test hook: the next record write writes bytes of its record, then fails
// with this errno, as a full disk or a file-size limit cuts a write.
void dos_inject_partial_write(int err, int bytes);
// Test hook: disk_free reports these bytes for a drive letter while it is
// current (a negative number switches it off). dos_init clears it.
void dos_inject_disk_free(char drive, int64_t bytes);
