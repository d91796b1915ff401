// The Music Macro Language of the PC speaker, as BASIC's PLAY reads it:
// a string of commands turned into note events. Pure: no sound, no clock.
#pragma once

#include <string_view>
#include <vector>

// What PLAY remembers between two strings.
struct MmlState {
    int tempo = 120;              // T: quarter notes per minute, 32-255
    int octave = 4;               // O: 0-6
    int length = 4;               // L: a note is 1/length of a whole note, 1-64
    double articulation = 0.875;  // part of a note that sounds: MN 7/8, ML 1, MS 3/4
    bool foreground = false;      // MF was seen last (we play in the background anyway)
};

// One note or rest: a rest has frequency 0 and sounds for 0 seconds.
struct NoteEvent {
    double frequency;       // Hz
    double sound_seconds;   // time the tone is heard
    double silent_seconds;  // silence after it
};

// Appends the events of text to events. The state carries over to the next
// string, as PLAY keeps it across calls. Anything malformed is skipped or
// keeps the old value.
void mml_parse(std::string_view text, MmlState& state, std::vector<NoteEvent>& events);
// The events of one string from the default state.
std::vector<NoteEvent> mml_parse(std::string_view text);

// Frequency of note number n (12 x octave + semitone + 1): 440 Hz at 34.
double mml_note_frequency(int n);
