// The speaker: a background thread plays queued tones as a square wave.
// GEDAN_SOUND picks the output, read when the first tone is queued:
//   unset      the default ALSA device; silent but paced by the clock when
//              there is none
//   off        nothing
//   wav:PATH   a mono 16-bit WAV file of what would sound (not paced)
//   console    the Linux console speaker, when running on a virtual console
#pragma once

#include <vector>

struct AudioTone {
    double frequency;       // Hz; 0 or less is silence
    double sound_seconds;   // time the tone is heard
    double silent_seconds;  // silence after it
};

// Samples per second of the generated wave (ALSA and WAV).
constexpr int kAudioSampleRate = 44100;

// Queues tones behind those still waiting and returns at once.
void audio_play(const std::vector<AudioTone>& tones);
// Waits until every queued tone has been played (or written).
void audio_drain();
// Plays out what is queued (briefly, on a real device), stops the thread and
// closes the output. The next audio_play starts afresh and reads GEDAN_SOUND
// again.
void audio_shutdown();
