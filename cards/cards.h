// The card file ("Gedankenbox"): its entry from the main menu.
#pragma once

// Opens the card file, runs the card view and returns to the main menu.
void run_card_file();
