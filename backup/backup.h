// Backup and restore of the data files to the backup drive.
#pragma once

// The backup menu, entered from the main menu.
void run_backup_menu();
