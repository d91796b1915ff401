// The data directory (drive C:) as a whole: whether it can be used at all,
// and its lock, which lets one program at a time write into it.
//
// The lock: every program that writes into the data directory (the screen
// program, the memo alone, an import) takes it before its first write and
// holds it until it ends; commands that only read take none.
//
//     switch (data_dir_lock()) {
//     case DataDirLock::taken: ...          // go on; released at exit
//     case DataDirLock::busy: ...           // another program holds it: say so, exit 1
//     case DataDirLock::failed: ...         // the directory cannot be opened
//     }
//
// The lock is an open file description lock (F_OFD_SETLK) on the file
// .gedan.lock in the data directory, opened for writing: local file systems
// and NFS (as a byte-range lock, which needs a file open for writing) both
// honour it. The kernel releases it when the process ends, however it ends,
// so the file a killed process leaves locks nothing; the descriptor is
// close-on-exec, so a program started in place of this one does not inherit it.
#pragma once

#include <string>

// What is wrong with the data directory; usable when nothing is.
enum class DataDirProblem {
    none,
    not_a_directory,  // the name is taken by a file (or a directory of the path is a file)
    cannot_create,    // it does not exist and cannot be made
    not_writable,     // it exists but this user may not write into it
};
// Checks the data directory after dos_init.
DataDirProblem data_dir_check();

enum class DataDirLock { taken, busy, failed };
// Takes the lock (again: nothing happens while it is held).
DataDirLock data_dir_lock();
// Gives it up before the process ends (tests; a program simply exits).
void data_dir_unlock();
bool data_dir_locked();
// The lock file's name in the data directory, which listings leave out.
const char* data_dir_lock_name();
