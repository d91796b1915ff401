// The card file ("Gedankenbox"): its entry from the main menu.
#pragma once

#include "print/profile.h"

// The card file's print and window parameters from the current settings.
OutputProfile card_file_profile();
// Opens the card file, runs the card view and returns to the main menu.
void run_card_file();
