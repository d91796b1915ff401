// Random bytes into the MML parser, twice with one state: the state stays
// within its ranges and every event is a playable note or rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/devices/mml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MmlState s;
    std::vector<NoteEvent> events;
    mml_parse(text, s, events);
    mml_parse(text, s, events);
    if (s.tempo < 32 || s.tempo > 255 || s.octave < 0 || s.octave > 6 || s.length < 1 || s.length > 64) std::abort();
    for (const NoteEvent& e : events) {
        if (e.frequency != 0.0 && (e.frequency < 60.0 || e.frequency > 8400.0)) std::abort();
        if (!(e.sound_seconds >= 0.0) || !(e.silent_seconds >= 0.0)) std::abort();
        if (e.sound_seconds + e.silent_seconds > 15.0) std::abort();
    }
    return 0;
}
