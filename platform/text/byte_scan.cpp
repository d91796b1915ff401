// The byte-pair scan, with AVX2 and SSE2 versions on x86-64 chosen once at
// run time, and a plain loop elsewhere and for the tails.
#include "platform/text/byte_scan.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// The caller guarantees p + pair.distance < length, as nothing is checked here. A byte with only
// one allowed value has it in both slots.
bool pair_at(const unsigned char* data, size_t p, const BytePair& pair) {
    unsigned char a = data[p], b = data[p + pair.distance];
    return (a == pair.first[0] || a == pair.first[1]) && (b == pair.second[0] || b == pair.second[1]);
}

// Also finishes the tails of the vector scans. With length 10 and distance 3 the last p tried is
// 6; a from beyond that gives byte_pair_none.
size_t scan_plain(const unsigned char* data, size_t length, size_t from, const BytePair& pair) {
    for (size_t p = from; p + pair.distance < length; ++p)
        if (pair_at(data, p, pair)) return p;
    return byte_pair_none;
}

#if defined(__x86_64__)

// The target attribute allows AVX2 instructions in this function alone, so it may run only after
// has_avx2 has said yes.
__attribute__((target("avx2"))) size_t scan_avx2(const unsigned char* data, size_t length, size_t from,
                                                 const BytePair& pair) {
    // The cast to char keeps the bit pattern, and comparing for equality ignores the sign, so
    // bytes from 0x80 up match too.
    const __m256i a0 = _mm256_set1_epi8(char(pair.first[0])), a1 = _mm256_set1_epi8(char(pair.first[1]));
    const __m256i b0 = _mm256_set1_epi8(char(pair.second[0])), b1 = _mm256_set1_epi8(char(pair.second[1]));
    size_t p = from;
    const size_t d = pair.distance;
    // Two vectors a round: the loads of the second overlap the first's misses.
    for (; p + d + 64 <= length; p += 64) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p));
        const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + d));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + 32));
        const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + p + d + 32));
        // Lane k is all ones only if the byte at p + k and the one at p + d + k both match.
        const __m256i m0 = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x0, a0), _mm256_cmpeq_epi8(x0, a1)),
                                            _mm256_or_si256(_mm256_cmpeq_epi8(y0, b0), _mm256_cmpeq_epi8(y0, b1)));
        const __m256i m1 = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x1, a0), _mm256_cmpeq_epi8(x1, a1)),
                                            _mm256_or_si256(_mm256_cmpeq_epi8(y1, b0), _mm256_cmpeq_epi8(y1, b1)));
        // The first vector fills the low half, so the lowest set bit is the earliest match: bit 32
        // alone means p + 32. The unsigned casts keep a sign from spreading into the upper half.
        const uint64_t bits =
            uint64_t(uint32_t(_mm256_movemask_epi8(m0))) | (uint64_t(uint32_t(_mm256_movemask_epi8(m1))) << 32);
        // The test comes first because __builtin_ctzll is undefined for 0.
        if (bits) return p + size_t(__builtin_ctzll(bits));
    }
    // Fewer than 64 positions are left. With length 100, distance 4 and from 0, one round covers
    // 0-63 and the plain loop tries 64-95.
    return scan_plain(data, length, p, pair);
}

// SSE2 belongs to every x86-64 processor, so this needs neither a target attribute nor a run-time
// check.
size_t scan_sse2(const unsigned char* data, size_t length, size_t from, const BytePair& pair) {
    const __m128i a0 = _mm_set1_epi8(char(pair.first[0])), a1 = _mm_set1_epi8(char(pair.first[1]));
    const __m128i b0 = _mm_set1_epi8(char(pair.second[0])), b1 = _mm_set1_epi8(char(pair.second[1]));
    size_t p = from;
    const size_t d = pair.distance;
    for (; p + d + 16 <= length; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + d));
        const __m128i m = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(x, a0), _mm_cmpeq_epi8(x, a1)),
                                        _mm_or_si128(_mm_cmpeq_epi8(y, b0), _mm_cmpeq_epi8(y, b1)));
        const int bits = _mm_movemask_epi8(m);
        if (bits) return p + size_t(__builtin_ctz(unsigned(bits)));
    }
    return scan_plain(data, length, p, pair);
}

using ScanFn = size_t (*)(const unsigned char*, size_t, size_t, const BytePair&);

// Asked of the processor at the first scan. __builtin_cpu_supports would
// link the compiler's CPU probe, which runs at every start whether or not
// anything is scanned (and cpuid is slow under a hypervisor).
bool has_avx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    // Must precede xgetbv, which faults as an invalid instruction unless the OS has enabled XSAVE.
    if ((c & osxsave) == 0 || (c & avx) == 0) return false;
    unsigned lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 0x6) != 0x6) return false;  // the OS saves the XMM and YMM registers
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    // Leaf 7 reports AVX2 in bit 5 of EBX.
    return (b & (1u << 5)) != 0;
}

ScanFn choose_scan() { return has_avx2() ? scan_avx2 : scan_sse2; }

#endif

}  // namespace

size_t find_byte_pair(const unsigned char* data, size_t length, size_t from, const BytePair& pair) {
#if defined(__x86_64__)
    // Initialised once, even with several threads calling; later calls only go through the
    // pointer.
    static const ScanFn scan = choose_scan();
    return scan(data, length, from, pair);
#else
    return scan_plain(data, length, from, pair);
#endif
}
