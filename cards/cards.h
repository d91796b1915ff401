// The card file ("Gedankenbox"): the module the main menu's entry calls.
#pragma once

#include <cstdint>

#include "print/profile.h"

// Runs the card view with the card file's profile until the user leaves it;
// with a start card (from 1) the view opens on that card instead of the
// remembered one.
void run_card_file(OutputProfile& profile, int32_t start_card = 0);
