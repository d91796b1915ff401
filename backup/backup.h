// Backup and restore of the data files to the backup drive, through command
// lines run by the program's own command interpreter.
#pragma once

#include <cstdint>
#include <string>

// The backup menu, entered from the main menu.
void run_backup_menu();

// The checks before copying, on sizes in bytes (a missing file counts 0,
// free is -1 when the drive is not ready). A backup needs a card file and
// room for it beside or in place of the old copy, less a reserve of 2048
// bytes; a restore needs a backup copy larger than 100 bytes and 1024 bytes
// free on the backup drive.
bool backup_possible(int64_t card_size, int64_t old_copy_size, int64_t free_bytes);
bool restore_possible(int64_t copy_size, int64_t free_bytes);
// Why the backup to drive (a letter) cannot go ahead, as the line under
// "Kopieren nicht möglich!" (CP437), empty when it can: the drive's
// directory missing (named), no right to write there, nothing to copy, no
// room for the card file. An empty or missing card file alone is no
// reason while memo or chapters (other_files) exist.
std::string backup_refusal(const std::string& drive, int64_t card_size, bool other_files, int64_t old_copy_size,
                           int64_t free_bytes);

// Where the restore copies to: the data directory without its final "\",
// except at a drive root ("C:\TOOLS\" gives "C:\TOOLS", "C:\" stays).
std::string restore_target(const std::string& home_dir);

// The menu's items for a backup drive letter and the data directory.
std::string backup_menu_items(const std::string& drive, const std::string& home_dir);
