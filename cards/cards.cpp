// Entry of the card file from the main menu.
#include "cards/cards.h"

// The card view is not part of this build yet: back to the menu at once.
void run_card_file() {}
