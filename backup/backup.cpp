// Entry of backup and restore from the main menu.
#include "backup/backup.h"

// Backup and restore are not part of this build yet: back to the menu at once.
void run_backup_menu() {}
