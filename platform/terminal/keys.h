// Keys as the PC BIOS reports them: an (ASCII, scan) pair. Extended keys have
// ASCII 0. Key lists handed to menus, forms and the key queue are strings of
// such pairs, two bytes per key.
#pragma once

#include <cstdint>
#include <string>

struct Key {
    uint8_t ascii = 0;
    uint8_t scan = 0;
    bool operator==(const Key&) const = default;
};

namespace keys {
inline constexpr Key none{0, 0};
inline constexpr Key esc{27, 1};
inline constexpr Key backspace{8, 14};
inline constexpr Key tab{9, 15};
inline constexpr Key enter{13, 28};
inline constexpr Key space{32, 57};
inline constexpr Key f1{0, 59};
inline constexpr Key f2{0, 60};
inline constexpr Key f3{0, 61};
inline constexpr Key f10{0, 68};
inline constexpr Key home{0, 71};
inline constexpr Key up{0, 72};
inline constexpr Key pgup{0, 73};
inline constexpr Key left{0, 75};
inline constexpr Key right{0, 77};
inline constexpr Key end{0, 79};
inline constexpr Key down{0, 80};
inline constexpr Key pgdn{0, 81};
inline constexpr Key ins{0, 82};
inline constexpr Key del{0, 83};
inline constexpr Key ctrl_end{0, 117};
inline constexpr Key ctrl_pgdn{0, 118};
inline constexpr Key ctrl_home{0, 119};
inline constexpr Key ctrl_pgup{0, 132};
// A click on a mouse zone without a key of its own, and the menu bar's zone.
inline constexpr Key click{0, 0};
}  // namespace keys

// Scan code of a letter key (A-Z, either case), 0 for anything else: the
// three letter rows Q-P (16-25), A-L (30-38) and Z-M (44-50).
constexpr uint8_t letter_scan(char letter) {
    constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr uint8_t first_scan[] = {16, 30, 44};
    char up = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != '\0'; ++i)
            if (rows[r][i] == up) return uint8_t(first_scan[r] + i);
    return 0;
}
// Ctrl+letter: ASCII 1-26 with the letter's scan code.
constexpr Key ctrl_key(char letter) {
    uint8_t scan = letter_scan(letter);
    if (scan == 0) return keys::none;
    char up = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    return Key{uint8_t(up - 'A' + 1), scan};
}
// Alt+letter: ASCII 0 with the letter's scan code.
constexpr Key alt_key(char letter) {
    uint8_t scan = letter_scan(letter);
    if (scan == 0) return keys::none;
    return Key{0, scan};
}

// The two-byte form of a key for key lists: ASCII then scan.
inline std::string key_pair(Key k) { return std::string{char(k.ascii), char(k.scan)}; }

// The key text of BASIC's INKEY$: one byte for an ordinary key, a zero byte
// and the scan code for an extended one.
inline std::string key_text(Key k) {
    return k.ascii ? std::string(1, char(k.ascii)) : std::string{char(0), char(k.scan)};
}

// last_key_code's view of a key: the ASCII code, or the scan code when the
// ASCII code is 0 or above 127.
constexpr int key_code(Key k) { return (k.ascii == 0 || k.ascii > 127) ? k.scan : k.ascii; }
