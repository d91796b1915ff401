// The program's sound signals (played in the background).
#pragma once

#include <string>
#include <vector>

// The signals, by the numbers the sound routine has always taken.
enum SoundKind : int {
    sound_switch = 0,  // switches sound on or off, then plays the motif (on) or the click (off)
    sound_click = 1,
    sound_motif = 2,
    sound_error = 4,
};

void play_sound(SoundKind kind);

// The MML strings a signal of kind 1, 2 or 4 plays, prefix first, for the
// random numbers r, r1, r2 in [0, 1): r and r1 give tempo and octave of the
// prefix, r2 picks the motif. Other kinds give the prefix alone.
std::vector<std::string> sound_signal_text(int kind, double r, double r1, double r2);

// Random numbers in [0, 1) for the signals; nullptr restores the generator
// seeded from the clock on every signal.
using SoundRandom = double (*)();
void sound_set_random(SoundRandom source);

// At the end of the program: lets queued notes finish and closes the output.
void sound_shutdown();
