// Which file a name stands for (FileStamp, dos.h), so that a later run can
// tell whether the file it wrote is still the one there. And the exchange
// of two files' names, for putting a kept copy back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/bulk_files.h"

// The stamp of the file a DOS path names; 53 when there is none.
int file_stamp_of(const std::string& dos_path, FileStamp& stamp);
// The stamp a replacement's new file will have under its name once
// committed (a rename keeps size, time and inode).
int replacement_stamp(const FileReplacement& r, FileStamp& stamp);
// The same file as its stamp taken before the rename that gave it its name:
// all but the change time, which the rename sets.
bool same_file_as_renamed(const FileStamp& a, const FileStamp& b);
// The stamp as one line of numbers (without the change time), and back;
// false for a line that is none.
std::string file_stamp_text(const FileStamp& stamp);
bool file_stamp_parse(const std::string& text, FileStamp& stamp);

// Gives two existing files each other's names in one step where the file
// system can (renameat2 RENAME_EXCHANGE), else through a third name of a
// temporary's form (".gedan-PID-XXXXXX"); the directory is synced afterwards.
// A file that may not be written (0444, for root too) gives 75 and both stay.
int dos_exchange_files(const std::string& dos_a, const std::string& dos_b);
// Tests: the third name's way, as on a file system without the exchange.
void exchange_files_without_renameat2(bool on);
