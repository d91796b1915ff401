// A signal must never hold up a key: play_sound queues and returns. The
// player thread renders into a WAV file on /dev/null meanwhile; parsing is
// measured alone.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "base/globals.h"
#include "base/sound.h"
#include "platform/devices/audio.h"
#include "platform/devices/mml.h"

namespace {

void BM_ParseMotifWithPrefix(benchmark::State& state) {
    for (auto _ : state) {
        MmlState s;
        std::vector<NoteEvent> events;
        mml_parse("T 175MB O 2", s, events);
        mml_parse("MNL32gf+ed L64eMLeMNL16e.", s, events);
        mml_parse("P4", s, events);
        benchmark::DoNotOptimize(events.data());
    }
}
BENCHMARK(BM_ParseMotifWithPrefix);

// Time the caller spends in play_sound for a click and for a motif.
void BM_PlaySound(benchmark::State& state) {
    ::setenv("GEDAN_SOUND", "wav:/dev/null", 1);
    program.sound_enabled = true;
    SoundKind kind = SoundKind(state.range(0));
    for (auto _ : state) play_sound(kind);
    audio_shutdown();
}
BENCHMARK(BM_PlaySound)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
