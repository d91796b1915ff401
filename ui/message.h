// The message box: a framed notice that stays open until its caller closes it.
#pragma once

#include <string>

// Lines separated by "≡"; drawn in the current colour scheme.
void show_message_box(int row, int col, const std::string& title, const std::string& text);
