// A DOS console on the virtual screen: text goes out as a teletype at the
// console's cursor, in the console's colours, and the screen scrolls up at
// the bottom; the program's boxes can then stand over what it shows.
#pragma once

#include <string>

struct Console {
    int row = 1;  // cursor, 1-based
    int col = 1;
    int attr = 0x07;  // light grey on black, as a DOS prompt shows
};
extern Console console;

// "cls": blank screen, cursor at the top left.
void console_clear();
// CP437 text; CR and LF move the cursor, long lines wrap at column 80.
void console_write(const std::string& text);
