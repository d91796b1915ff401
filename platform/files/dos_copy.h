// Directory listings and whole-file copies in DOS terms, for the command
// interpreter of backup and restore. Paths are DOS paths (CP437) resolved as
// platform/files/dos.h does; functions that can fail return a DOS error number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of a directory listing.
struct DosDirEntry {
    std::string name;                                        // CP437, as stored
    bool is_dir = false;                                     // a subdirectory
    int64_t size = 0;                                        // bytes (0 for directories)
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;  // last change, local time
};

// The entries of a directory ("A:\", "C:\TOOLS") or those matching a
// wildcard last component ("A:\AT.N??"), sorted by name; "." and ".." and
// the temporary files of unfinished writes are left out.
int dos_list_dir(const std::string& dos_path, std::vector<DosDirEntry>& entries);

// True when the path names an existing directory; a drive root ("A:\",
// "A:") of a ready drive is one.
bool dos_is_dir(const std::string& dos_path);

// Names (CP437) of the regular files that a pattern with wildcards in its
// last component matches, sorted; temporary files are not among them.
int dos_match_files(const std::string& pattern, std::vector<std::string>& names);

// True when both paths name the same existing file.
bool dos_same_file(const std::string& a, const std::string& b);

// Copies the source files, joined in order (one source is a plain copy),
// into the target file: written to a temporary file beside the target,
// synced and renamed over it, so a failure leaves the target as it was. A
// single source keeps its date. Temporaries of earlier unfinished writes in
// the target directory are removed first.
int dos_copy_files(const std::vector<std::string>& sources, const std::string& target);

// A set of copies that replace their targets together: after
// dos_copy_set_begin every dos_copy_files writes its new file completely
// beside the target and leaves it waiting; dos_copy_set_commit then renames
// them all, in order, and dos_copy_set_abandon drops them, so a failure
// while the set is written leaves every old target as it was.
void dos_copy_set_begin();
int dos_copy_set_commit();
void dos_copy_set_abandon();
