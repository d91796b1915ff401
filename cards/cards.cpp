// Entry of the card file from the main menu: the card file's profile and colours.
#include "cards/cards.h"

#include "cards/view.h"
#include "print/profile.h"
#include "settings/settings.h"
#include "ui/colours.h"

OutputProfile card_file_profile() {
    OutputProfile p;
    p.numbers[1] = settings.page_length;
    p.numbers[2] = settings.top_margin;
    p.numbers[3] = settings.blank_lines;
    p.numbers[4] = settings.left_margin;
    p.numbers[5] = 6;   // the ░ frame
    p.numbers[6] = 4;   // row and column of the card menu
    p.numbers[7] = 12;
    p.numbers[8] = 1;   // scheme and frame style of the view's windows
    p.numbers[9] = 2;
    p.texts[0] = "Gedankenbox";
    p.texts[1] = settings.start_codes;
    p.texts[2] = settings.end_codes;
    p.texts[4] = "Gedankenbox";
    return p;
}

void run_card_file() {
    OutputProfile profile = card_file_profile();
    colours_grey(6, 2);
    card_view(profile);
}
