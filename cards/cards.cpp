// The card file module's entry point.
#include "cards/cards.h"

#include "cards/view.h"

void run_card_file(OutputProfile& profile, int32_t start_card) { card_view(profile, start_card); }
