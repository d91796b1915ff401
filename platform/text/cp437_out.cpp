// The writers of code page 437 text as UTF-8: words of eight bytes tested
// at once, the UTF-8 of the other bytes from a table of up to three bytes.
#include "platform/text/cp437_out.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/text/cp437.h"

namespace {

constexpr uint64_t every(uint8_t byte) { return 0x0101010101010101ull * byte; }

uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The high bit of each byte that is not zero.
uint64_t nonzero_bytes(uint64_t x) { return (((x & every(0x7F)) + every(0x7F)) | x) & every(0x80); }

// The high bit of each byte that is not printable ASCII (0x20 to 0x7E). A
// byte of 0x80 or more is marked by its own high bit; the carry its sums
// may cause reaches only the bytes after it, so the lowest mark is always
// the first such byte.
uint64_t not_printable(uint64_t w) { return (w | ~(w + every(0x60)) | (w + every(0x01))) & every(0x80); }

// The high bit of each byte equal to c; exact up to the first one, which is all the callers use.
uint64_t bytes_equal(uint64_t w, uint8_t c) {
    const uint64_t x = w ^ every(c);
    return (x - every(0x01)) & ~x & every(0x80);
}

bool printable(char c) { return static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) < 0x5F; }

// The UTF-8 of every byte ([0] its length), a zero byte a blank.
const std::array<std::array<char, 4>, 256>& utf8_table() {
    static const auto table = [] {
        std::array<std::array<char, 4>, 256> t{};
        for (int c = 0; c < 256; ++c) {
            std::string_view u = cp437::utf8_of(uint8_t(c == 0 ? ' ' : c));
            t[size_t(c)][0] = char(u.size());
            for (size_t i = 0; i < u.size() && i < 3; ++i) t[size_t(c)][i + 1] = u[i];
        }
        return t;
    }();
    return table;
}

// One byte by the table; writes three bytes, which the room allows.
char* put_special(char* p, char c) {
    const auto& u = utf8_table()[static_cast<unsigned char>(c)];
    std::memcpy(p, u.data() + 1, 3);
    return p + u[0];
}

// The text at p, a quote doubled when quoting. Eight printable bytes are
// stored at once; before the first other byte of a word, its printable
// start is kept and the word taken up again after that byte.
template <bool kQuoting>
char* put_text(char* p, const char* text, size_t n) {
    size_t i = 0;
    while (i + 8 <= n) {
        const uint64_t w = load8(text + i);
        const uint64_t other = kQuoting ? (not_printable(w) | bytes_equal(w, '"')) : not_printable(w);
        std::memcpy(p, &w, 8);
        if (!other) {
            p += 8;
            i += 8;
            continue;
        }
        const size_t k = size_t(__builtin_ctzll(other)) / 8;
        p += k;
        const char c = text[i + k];
        if (kQuoting && c == '"') {
            *p++ = '"';
            *p++ = '"';
        } else {
            p = put_special(p, c);
        }
        i += k + 1;
    }
    for (; i < n; ++i) {
        const char c = text[i];
        if (kQuoting && c == '"') {
            *p++ = '"';
            *p++ = '"';
        } else if (printable(c)) {
            *p++ = c;
        } else {
            p = put_special(p, c);
        }
    }
    return p;
}

}  // namespace

size_t blank_trimmed_size(const char* p, size_t n) {
    // With the blank's bit taken away, a blank or a zero byte is zero; the
    // highest byte that is not ends the text.
    while (n >= 8) {
        const uint64_t rest = nonzero_bytes(load8(p + n - 8) & ~every(0x20));
        if (rest) return n - 8 + size_t(63 - __builtin_clzll(rest)) / 8 + 1;
        n -= 8;
    }
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
    return n;
}

char* put_cp437_as_utf8(char* out, const char* text, size_t n) { return put_text<false>(out, text, n); }

bool needs_csv_quotes(const char* text, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t w = load8(text + i);
        if (bytes_equal(w, ',') | bytes_equal(w, '"')) return true;
    }
    for (; i < n; ++i)
        if (text[i] == ',' || text[i] == '"') return true;
    return false;
}

char* put_cp437_as_quoted_csv(char* out, const char* text, size_t n) {
    *out++ = '"';
    out = put_text<true>(out, text, n);
    *out++ = '"';
    return out;
}
