// Terminal input bytes to PC keys and mouse events.
//
// A pure decoder: it knows nothing of file descriptors or terminfo. The
// backend feeds it the bytes it has read and the key strings of the current
// terminal description; tests and the fuzzer drive it directly.
//
// Printable characters become their CP437 byte with the scan code of the key
// that types them on a PC keyboard (US layout, as the BIOS reports letters);
// characters typed only through other keys (umlauts, box glyphs) get scan 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/keys.h"
#include "platform/terminal/screen.h"

// The terminal's answers to the program's questions are input too; the
// decoder drops them (no byte of one becomes a key) and says what came.
enum class TermAnswer : uint8_t {
    none,
    version,     // XTVERSION: ESC P > | text ESC \ (the text in KeyDecoder::version)
    attributes,  // primary device attributes: ESC [ ? ... c
};

struct KeyDecoder {
    // Sequences of the terminal description, tried before the built-in rules.
    std::vector<std::pair<std::string, Key>> sequences;
    int held_buttons = 0;  // mouse buttons now down: bit 0 left, bit 1 right, bit 2 middle
    // Inside a sequence whose rest arrives later and is dropped byte by byte:
    // an overlong one, a private-marker one (an answer), or the text of an
    // XTVERSION answer (and the ESC that may begin its terminator).
    enum class Skip : uint8_t { none, sequence, private_sequence, version, version_esc } skip = Skip::none;
    TermAnswer answer = TermAnswer::none;  // what the last call to keydecode_next completed
    std::string version;                   // XTVERSION text, complete when answer says version
};

// An empty decoder (built-in rules only).
void keydecode_init(KeyDecoder& d);
// Adds a terminal's own sequence for a key. Sequences not starting with ESC
// are ignored: single control bytes keep their fixed meaning.
void keydecode_add(KeyDecoder& d, std::string_view sequence, Key k);

// Decodes the first event in bytes[0, len). Returns the bytes consumed; ev is
// then a key or mouse event, or of kind none for bytes that mean nothing here
// (d.answer tells when they completed an answer of the terminal).
// Returns 0 when the bytes are the start of a longer sequence and more may
// come; with more_coming false the bytes are taken as they stand (a lone ESC is
// then the Esc key).
size_t keydecode_next(KeyDecoder& d, const uint8_t* bytes, size_t len, bool more_coming, InputEvent& ev);

// Convenience for tests: every event of a complete byte string.
std::vector<InputEvent> keydecode_all(KeyDecoder& d, std::string_view bytes);

// The key that types a CP437 byte: controls as their keys (13 Enter, 8
// Backspace, 9 Tab, 27 Esc, 1-26 Ctrl+letter), other bytes as the character.
Key key_for_cp437(uint8_t ch);
