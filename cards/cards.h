// The card file ("Gedankenbox"): the module the main menu's entry calls.
#pragma once

#include "print/profile.h"

// Runs the card view with the card file's profile until the user leaves it.
void run_card_file(OutputProfile& profile);
