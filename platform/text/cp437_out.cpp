// The writers of code page 437 text as UTF-8: words of eight bytes tested
// at once, the UTF-8 of the other bytes from a table of up to three bytes.
#include "platform/text/cp437_out.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/text/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
using Utf8Table = std::array<std::array<char, 4>, 256>;
const Utf8Table kUtf8 = [] {
    Utf8Table t{};
    for (int c = 0; c < 256; ++c) {
        std::string_view u = cp437::utf8_of(uint8_t(c == 0 ? ' ' : c));
        t[size_t(c)][0] = char(u.size());
        for (size_t i = 0; i < u.size() && i < 3; ++i) t[size_t(c)][i + 1] = u[i];
    }
    return t;
}();

// One byte by the table; writes three bytes, which the room allows.
char* put_special(char* p, char c) {
    const auto& u = kUtf8[static_cast<unsigned char>(c)];
    std::memcpy(p, u.data() + 1, 3);
    return p + u[0];
}

// What a text's quotes become: nothing else, doubled (CSV), or a
// backslash before each quote and backslash (JSON).
enum class Escape { none, csv, json };

// A byte that is not copied as it is: an escaped one, or the table's UTF-8.
template <Escape kEscape>
char* put_other(char* p, char c) {
    if (kEscape == Escape::csv && c == '"') {
        *p++ = '"';
        *p++ = '"';
        return p;
    }
    if (kEscape == Escape::json && (c == '"' || c == '\\')) {
        *p++ = '\\';
        *p++ = c;
        return p;
    }
    return put_special(p, c);
}

template <Escape kEscape>
bool escaped(char c) {
    return (kEscape != Escape::none && c == '"') || (kEscape == Escape::json && c == '\\');
}

// The text at p, escaped as kEscape says. Sixteen (then eight)
// printable bytes are stored at once; before the first other byte of a
// step, its printable start is kept and the text taken up again after that
// byte. The room the callers give allows the whole step's store.
template <Escape kEscape>
char* put_text(char* p, const char* text, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20 - 1), above = _mm_set1_epi8(0x7F), quote = _mm_set1_epi8('"'),
                  backslash = _mm_set1_epi8('\\');
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        // Signed: a byte of 0x80 or more is below 0x20 too.
        __m128i plain = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
        if (kEscape != Escape::none) plain = _mm_andnot_si128(_mm_cmpeq_epi8(v, quote), plain);
        if (kEscape == Escape::json) plain = _mm_andnot_si128(_mm_cmpeq_epi8(v, backslash), plain);
        const unsigned other = ~unsigned(_mm_movemask_epi8(plain)) & 0xFFFFu;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        if (!other) {
            p += 16;
            i += 16;
            continue;
        }
        const size_t k = size_t(__builtin_ctz(other));
        p = put_other<kEscape>(p + k, text[i + k]);
        i += k + 1;
    }
#endif
    while (i + 8 <= n) {
        const uint64_t w = load8(text + i);
        uint64_t other = not_printable(w);
        if (kEscape != Escape::none) other |= bytes_equal(w, '"');
        if (kEscape == Escape::json) other |= bytes_equal(w, '\\');
        std::memcpy(p, &w, 8);
        if (!other) {
            p += 8;
            i += 8;
            continue;
        }
        const size_t k = size_t(__builtin_ctzll(other)) / 8;
        p = put_other<kEscape>(p + k, text[i + k]);
        i += k + 1;
    }
    for (; i < n; ++i) {
        const char c = text[i];
        if (printable(c) && !escaped<kEscape>(c)) *p++ = c;
        else p = put_other<kEscape>(p, c);
    }
    return p;
}

}  // namespace

size_t blank_trimmed_size(const char* p, size_t n) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
    while (n >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
        const unsigned rest =
            ~unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, zero)))) & 0xFFFFu;
        if (rest) return n - 16 + size_t(31 - __builtin_clz(rest)) + 1;
        n -= 16;
    }
#endif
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

char* put_cp437_as_utf8(char* out, const char* text, size_t n) { return put_text<Escape::none>(out, text, n); }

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
    out = put_text<Escape::csv>(out, text, n);
    *out++ = '"';
    return out;
}

char* put_cp437_as_json_string(char* out, const char* text, size_t n) {
    *out++ = '"';
    out = put_text<Escape::json>(out, text, n);
    *out++ = '"';
    return out;
}
