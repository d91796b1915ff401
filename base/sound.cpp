// The program's sound signals: a random prefix of tempo and octave, then a
// click, the error scale or one of eight motifs, played in the background.
#include "base/sound.h"

#include <chrono>
#include <cmath>
#include <random>

#include "base/globals.h"
#include "platform/devices/audio.h"
#include "platform/devices/mml.h"

namespace {

const char* const kClick = "T255mbMNO6L64g";
const char* const kError = "MNL64ML cdefgab agfedc";
const char* const kMotifs[8] = {
    "L24MLc+eMNa L48<MLb>dMNg",   "L24MLL12c+eMNa",        "L24MLc+eMNa L48MLc+eMNa",   "L24MLea>MNc+< L48MLea>MNc+",
    "L12MLea>MNc+< L24MLea>MNc+", "L32MLeMNa L24MLea>MNd", "MLL48ea>MNc+< L24MLea>MNd", "MNL32gf+ed L64eMLeMNL16e.",
};

SoundRandom injected_random = nullptr;  // set by tests; nullptr = clock-seeded generator
std::mt19937 generator;                 // reseeded from the clock on every signal

double next_random() {
    if (injected_random) return injected_random();
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

void seed_from_clock() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    generator.seed(static_cast<unsigned>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// Keeps an injected value inside [0, 1).
double unit(double r) {
    if (!(r >= 0.0)) return 0.0;
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

// A number as the BASIC of the signals writes it: a blank before a
// non-negative value.
std::string basic_number(int n) {
    std::string text = std::to_string(n);
    if (n >= 0) text.insert(0, 1, ' ');
    return text;
}

std::string prefix_text(double r, double r1) {
    int tempo = 175 + static_cast<int>(std::trunc(75.0 * (0.5 - unit(r))));
    int octave = static_cast<int>(std::trunc(3.0 * unit(r1) + 1.0));
    std::string text(1, 'T');
    text += basic_number(tempo);
    text += "MB O";
    text += basic_number(octave);
    return text;
}

int motif_number(double r2) { return static_cast<int>(std::lround(7.0 * unit(r2))); }

void play_texts(const std::vector<std::string>& texts) {
    MmlState state;
    std::vector<NoteEvent> events;
    for (const std::string& t : texts) mml_parse(t, state, events);
    std::vector<AudioTone> tones;
    tones.reserve(events.size());
    for (const NoteEvent& e : events) tones.push_back({e.frequency, e.sound_seconds, e.silent_seconds});
    audio_play(tones);
}

}  // namespace

std::vector<std::string> sound_signal_text(int kind, double r, double r1, double r2) {
    std::vector<std::string> texts{prefix_text(r, r1)};
    switch (kind) {
    case 1: texts.push_back(kClick); break;
    case 2:
        texts.push_back(kMotifs[motif_number(r2)]);
        texts.push_back("P4");
        break;
    case 4: texts.push_back(kError); break;
    default: break;
    }
    return texts;
}

void sound_set_random(SoundRandom source) { injected_random = source; }

void play_sound(SoundKind kind) {
    if (kind != sound_switch && !program.sound_enabled) return;
    if (!injected_random) seed_from_clock();
    double r = next_random();
    double r1 = next_random();
    if (kind == sound_switch) {
        program.sound_enabled = !program.sound_enabled;
        kind = program.sound_enabled ? sound_motif : sound_click;
    }
    double r2 = kind == sound_motif ? next_random() : 0.0;
    play_texts(sound_signal_text(kind, r, r1, r2));
}

void sound_shutdown() { audio_shutdown(); }
