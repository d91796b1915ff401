// MML parsing: commands, numbers, note lengths and articulation.
#include "platform/devices/mml.h"

#include <cmath>

namespace {

// Reading position over one string.
struct Cursor {
    std::string_view text;
    size_t pos = 0;
};

// Lies below the lower bound of every range tested here, so a missing number is turned down by the
// same check as an out-of-range one.
constexpr int kNoNumber = -1;
constexpr int kNumberCap = 100000;  // beyond every valid value; stops overflow

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void skip_blanks(Cursor& c) {
    while (c.pos < c.text.size() && (c.text[c.pos] == ' ' || c.text[c.pos] == '\t')) ++c.pos;
}

// Moves past blanks but not past the character it returns, so a caller that accepts it must
// advance pos itself. '\0' stands for the end of the text, but also for a NUL byte inside it.
char peek(Cursor& c) {
    skip_blanks(c);
    return c.pos < c.text.size() ? upper(c.text[c.pos]) : '\0';
}

// A decimal number after a command, or kNoNumber when none follows.
int read_number(Cursor& c) {
    skip_blanks(c);
    int value = kNoNumber;
    while (c.pos < c.text.size() && c.text[c.pos] >= '0' && c.text[c.pos] <= '9') {
        int digit = c.text[c.pos] - '0';
        // The first digit replaces the -1 marker; multiplying the marker would turn "5" into -5.
        value = value == kNoNumber ? digit : value * 10 + digit;
        // Clamping after each digit keeps the next product at 1000009 or less, while the loop
        // still consumes the rest of an overlong number.
        if (value > kNumberCap) value = kNumberCap;
        ++c.pos;
    }
    return value;
}

// Each dot adds half of the previous addition: 1.5, 1.75, ...
double read_dots(Cursor& c) {
    double factor = 1.0;
    double add = 0.5;
    while (peek(c) == '.') {
        factor += add;
        add /= 2;
        ++c.pos;
    }
    return factor;
}

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Seconds of a note of 1/length of a whole note.
double note_seconds(const MmlState& s, int length, double dots) { return 240.0 / s.tempo / length * dots; }

// The length written after a note or P, else the current default.
int read_length(Cursor& c, const MmlState& s) {
    int n = read_number(c);
    // An out-of-range number is already consumed by now, so its digits are not read again as
    // commands.
    return in_range(n, 1, 64) ? n : s.length;
}

void add_tone(double freq, double seconds, const MmlState& s, std::vector<NoteEvent>& out) {
    // The two parts add up to the full length, so articulation never shifts the rhythm: 0.5 s at
    // 0.875 sounds for 0.4375 s and is silent for 0.0625 s.
    double on = seconds * s.articulation;
    out.push_back({freq, on, seconds - on});
}

void add_rest(double seconds, std::vector<NoteEvent>& out) { out.push_back({0.0, 0.0, seconds}); }

int semitone_of(char letter) {
    // Semitones count up from C, so A and B are the top of their octave. The letter must be an
    // upper-case A to G.
    static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    return semitones[letter - 'A'];
}

void parse_note(char letter, Cursor& c, MmlState& s, std::vector<NoteEvent>& out) {
    // A in octave 2 gives 24 + 9 + 1 = 34, the 440 Hz note.
    int n = 12 * s.octave + semitone_of(letter) + 1;
    char accidental = peek(c);
    if (accidental == '+' || accidental == '#') {
        ++n;
        ++c.pos;
    } else if (accidental == '-') {
        --n;
        ++c.pos;
    }
    int length = read_length(c, s);
    double dots = read_dots(c);
    add_tone(mml_note_frequency(n), note_seconds(s, length, dots), s, out);
}

void parse_numbered_note(Cursor& c, MmlState& s, std::vector<NoteEvent>& out) {
    int n = read_number(c);
    double dots = read_dots(c);
    if (!in_range(n, 0, 84)) return;
    // N takes no length of its own and uses the L setting: at tempo 120 and length 4, 240 / 120 /
    // 4 = 0.5 s.
    double seconds = note_seconds(s, s.length, dots);
    if (n == 0) add_rest(seconds, out);
    else add_tone(mml_note_frequency(n), seconds, s, out);
}

void parse_pause(Cursor& c, MmlState& s, std::vector<NoteEvent>& out) {
    int length = read_length(c, s);
    double dots = read_dots(c);
    add_rest(note_seconds(s, length, dots), out);
}

// MN, ML, MS, MF, MB; an M before anything else is dropped.
void parse_mode(Cursor& c, MmlState& s) {
    switch (peek(c)) {
    case 'N': s.articulation = 0.875; break;
    case 'L': s.articulation = 1.0; break;
    case 'S': s.articulation = 0.75; break;
    case 'F': s.foreground = true; break;
    case 'B': s.foreground = false; break;
    // The letter stays unread and becomes the next command, so "MC" plays a C.
    default: return;
    }
    ++c.pos;
}

void set_if_in_range(int& field, int value, int lo, int hi) {
    if (in_range(value, lo, hi)) field = value;
}

void parse_command(char cmd, Cursor& c, MmlState& s, std::vector<NoteEvent>& out) {
    switch (cmd) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G': parse_note(cmd, c, s, out); break;
    case 'N': parse_numbered_note(c, s, out); break;
    case 'P': parse_pause(c, s, out); break;
    case 'M': parse_mode(c, s); break;
    case 'T': set_if_in_range(s.tempo, read_number(c), 32, 255); break;
    case 'L': set_if_in_range(s.length, read_number(c), 1, 64); break;
    case 'O': set_if_in_range(s.octave, read_number(c), 0, 6); break;
    case '<':
        if (s.octave > 0) --s.octave;
        break;
    case '>':
        if (s.octave < 6) ++s.octave;
        break;
    default: break;  // unknown characters are skipped
    }
}

}  // namespace

double mml_note_frequency(int n) { return 440.0 * std::pow(2.0, (n - 34) / 12.0); }

void mml_parse(std::string_view text, MmlState& state, std::vector<NoteEvent>& events) {
    Cursor c{text, 0};
    // The position test tells a NUL byte in the text, which is skipped as unknown, from the real
    // end. It relies on peek having passed trailing blanks first.
    while (peek(c) != '\0' || c.pos < c.text.size()) {
        char cmd = peek(c);
        // Stepping over the command before parsing it guarantees progress even when nothing else
        // is consumed.
        ++c.pos;
        parse_command(cmd, c, state, events);
    }
}

std::vector<NoteEvent> mml_parse(std::string_view text) {
    MmlState state;
    std::vector<NoteEvent> events;
    mml_parse(text, state, events);
    return events;
}
