// The memo pad: one page shown at start and from the menu.
#pragma once

#include <string>

#include "print/profile.h"

// mode is in profile.numbers[6]: 0 start-up, -1 menu.
void memo_pad(const std::string& file, OutputProfile& profile);
// Prints the memo's lines through the print engine.
void print_memo(OutputProfile& profile);
