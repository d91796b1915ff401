// Letter keys as the PC keyboard's scan codes: the three letter rows
// Q-P (16-25), A-L (30-38) and Z-M (44-50).
#include "platform/keys.h"

#include <cstring>

// Turns a letter of either case into its scan code by its place in a keyboard row, which the Ctrl
// and Alt builders reuse both as the key's scan and, when 0, as their rejection of non-letters.
uint8_t letter_scan(char letter) {
    static constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr uint8_t first_scan[] = {16, 30, 44};
    char up = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    // Must precede strchr, which would match a zero byte at the row's terminator and return 16 +
    // 10 = 26.
    if (up < 'A' || up > 'Z') return 0;
    for (int r = 0; r < 3; ++r) {
        const char* at = std::strchr(rows[r], up);
        if (at) return uint8_t(first_scan[r] + (at - rows[r]));
    }
    return 0;
}

Key ctrl_key(char letter) {
    uint8_t scan = letter_scan(letter);
    if (scan == 0) return keys::none;
    char up = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    // 'c' gives ASCII 3 and scan 44 + 2 = 46.
    return Key{uint8_t(up - 'A' + 1), scan};
}

Key alt_key(char letter) {
    uint8_t scan = letter_scan(letter);
    if (scan == 0) return keys::none;
    return Key{0, scan};
}
