// Finding a pair of bytes at a fixed distance at memory speed: the
// prefilter of the card search. Each of the two bytes may take one of two
// values (a letter in both cases). Uses the widest vector unit the CPU has.
#pragma once

#include <cstddef>
#include <cstdint>

struct BytePair {
    uint8_t first[2] = {0, 0};   // values allowed at p
    uint8_t second[2] = {0, 0};  // values allowed at p + distance
    size_t distance = 0;
};

inline constexpr size_t byte_pair_none = SIZE_MAX;

// The first p >= from with p + distance < length where both bytes match, or
// byte_pair_none.
size_t find_byte_pair(const unsigned char* data, size_t length, size_t from, const BytePair& pair);
