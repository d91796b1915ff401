// Reading back the speaker's WAV output and measuring its tones, for the
// audio, sound and end-to-end tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct WavFile {
    size_t file_size = 0;
    uint32_t riff_size = 0;  // header field at offset 4
    uint32_t data_size = 0;  // header field at offset 40
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;
};

inline uint32_t wav_le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// False when the file is missing or shorter than a header.
inline bool read_wav(const std::string& path, WavFile& w) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    w = WavFile{};
    w.file_size = b.size();
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0)
        return false;
    w.riff_size = wav_le(b, 4, 4);
    w.format = static_cast<int>(wav_le(b, 20, 2));
    w.channels = static_cast<int>(wav_le(b, 22, 2));
    w.rate = static_cast<int>(wav_le(b, 24, 4));
    w.bits = static_cast<int>(wav_le(b, 34, 2));
    w.data_size = wav_le(b, 40, 4);
    for (size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<int16_t>(wav_le(b, i, 2)));
    return true;
}

inline int wav_sign(int16_t s) { return (s > 0) - (s < 0); }

// Frequency of a square wave between two sample positions, from the span
// between its first and last sign change (0 when it has fewer than three).
inline double wav_frequency_between(const std::vector<int16_t>& s, size_t begin, size_t end, int rate) {
    size_t first = 0, last = 0, changes = 0;
    for (size_t i = begin + 1; i < end && i < s.size(); ++i) {
        if (wav_sign(s[i]) != 0 && wav_sign(s[i]) != wav_sign(s[i - 1]) && wav_sign(s[i - 1]) != 0) {
            if (changes == 0) first = i;
            last = i;
            ++changes;
        }
    }
    if (changes < 3) return 0.0;
    return (changes - 1) * static_cast<double>(rate) / (2.0 * static_cast<double>(last - first));
}

// A stretch of steady pitch found in the samples.
struct WavTone {
    size_t start;      // sample index
    size_t length;     // samples
    double frequency;  // Hz
};

// Splits the sound into tones without knowing what was played: sounding runs
// end at silence, and within a run a new tone starts where the half-period
// changes. Stretches of fewer than three half-periods (joins between tones)
// are dropped.
inline std::vector<WavTone> wav_find_tones(const std::vector<int16_t>& s, int rate) {
    std::vector<WavTone> tones;
    std::vector<size_t> edges;  // run start and sign changes of the current run
    auto close_run = [&]() {
        size_t group_start = 0;
        double sum = 0;
        size_t count = 0;
        auto flush = [&](size_t end_edge) {
            if (count >= 3)
                tones.push_back({edges[group_start], edges[end_edge] - edges[group_start], rate / (2.0 * sum / count)});
        };
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            double d = static_cast<double>(edges[i + 1] - edges[i]);
            double mean = count ? sum / count : d;
            if (count && std::fabs(d - mean) > std::fmax(1.5, 0.04 * mean)) {
                flush(i);
                group_start = i;
                sum = 0;
                count = 0;
            }
            sum += d;
            ++count;
        }
        if (!edges.empty()) flush(edges.size() - 1);
        edges.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        int now = wav_sign(s[i]);
        int before = i ? wav_sign(s[i - 1]) : 0;
        if (now == 0) {
            if (before != 0) close_run();
            continue;
        }
        if (before != now) edges.push_back(i);
    }
    close_run();
    return tones;
}

// Nearest note of the equal-tempered scale on 440 Hz, as a relative error.
inline double wav_scale_error(double hz) {
    double k = std::round(12.0 * std::log2(hz / 440.0));
    double note = 440.0 * std::pow(2.0, k / 12.0);
    return std::fabs(hz - note) / note;
}
