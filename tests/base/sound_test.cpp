// The sound signals: the random prefix, the choice of motif, silence while
// sound is off, and the switch of kind 0, heard through the WAV output.
#include "base/sound.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/globals.h"
#include "platform/devices/audio.h"
#include "platform/devices/mml.h"
#include "platform/files/dos.h"
#include "platform/wav_reader.h"

namespace {

namespace fs = std::filesystem;

// The first string sets tempo and octave; the strings after it, if the kind has them, are the
// notes. The first random value picks the tempo, the second the octave and the third the motif of
// kind 2.
TEST(SoundSignalText, PrefixAndBody) {
    struct Case {
        int kind;
        double r, r1, r2;
        std::vector<std::string> want;
    };
    // Tempo falls as r grows: 212 at 0, 175 around 0.5, 138 just below 1. The octave changes by
    // thirds of r1: 0.33 gives 1, 0.34 gives 2 and 0.67 gives 3. For r2 the rows sit on both sides
    // of two borders, 0.07 against 0.08 and 0.92 against 0.93. Kinds 3 and -1 have no notes and
    // give the prefix alone.
    const std::vector<Case> cases = {
        {1, 0.5, 0.5, 0.0, {"T 175MB O 2", "T255mbMNO6L64g"}},
        {4, 0.0, 0.0, 0.0, {"T 212MB O 1", "MNL64ML cdefgab agfedc"}},
        {4, 0.999999, 0.999999, 0.0, {"T 138MB O 3", "MNL64ML cdefgab agfedc"}},
        {1, 0.49, 0.34, 0.0, {"T 175MB O 2", "T255mbMNO6L64g"}},
        {1, 0.51, 0.33, 0.0, {"T 175MB O 1", "T255mbMNO6L64g"}},
        {1, 0.02, 0.67, 0.0, {"T 211MB O 3", "T255mbMNO6L64g"}},
        {2, 0.5, 0.5, 0.0, {"T 175MB O 2", "L24MLc+eMNa L48<MLb>dMNg", "P4"}},
        {2, 0.5, 0.5, 0.07, {"T 175MB O 2", "L24MLc+eMNa L48<MLb>dMNg", "P4"}},
        {2, 0.5, 0.5, 0.08, {"T 175MB O 2", "L24MLL12c+eMNa", "P4"}},
        {2, 0.5, 0.5, 0.30, {"T 175MB O 2", "L24MLc+eMNa L48MLc+eMNa", "P4"}},
        {2, 0.5, 0.5, 0.40, {"T 175MB O 2", "L24MLea>MNc+< L48MLea>MNc+", "P4"}},
        {2, 0.5, 0.5, 0.60, {"T 175MB O 2", "L12MLea>MNc+< L24MLea>MNc+", "P4"}},
        {2, 0.5, 0.5, 0.70, {"T 175MB O 2", "L32MLeMNa L24MLea>MNd", "P4"}},
        {2, 0.5, 0.5, 0.92, {"T 175MB O 2", "MLL48ea>MNc+< L24MLea>MNd", "P4"}},
        {2, 0.5, 0.5, 0.93, {"T 175MB O 2", "MNL32gf+ed L64eMLeMNL16e.", "P4"}},
        {2, 0.5, 0.5, 0.999999, {"T 175MB O 2", "MNL32gf+ed L64eMLeMNL16e.", "P4"}},
        {3, 0.5, 0.5, 0.5, {"T 175MB O 2"}},
        {-1, 0.5, 0.5, 0.5, {"T 175MB O 2"}},
        // A broken random source is kept inside [0, 1).
        {2, -3.0, 7.0, 1.0, {"T 212MB O 3", "MNL32gf+ed L64eMLeMNL16e.", "P4"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sound_signal_text(c.kind, c.r, c.r1, c.r2), c.want)
            << "kind " << c.kind << " r " << c.r << " r1 " << c.r1 << " r2 " << c.r2;
    }
}

// Every prefix a random source can give stays within T 138-212 and O 1-3.
TEST(SoundSignalText, PrefixRange) {
    for (int i = 0; i < 1000; ++i) {
        double r = i / 1000.0;
        MmlState state;
        std::vector<NoteEvent> events;
        // Kind 3 yields just the prefix, so element 0 is its whole text. The parser state is new
        // in each round, so a tempo or octave cannot carry over from the round before, and a
        // prefix may set values but must not sound a note.
        mml_parse(sound_signal_text(3, r, r, 0)[0], state, events);
        EXPECT_GE(state.tempo, 138) << r;
        EXPECT_LE(state.tempo, 212) << r;
        EXPECT_GE(state.octave, 1) << r;
        EXPECT_LE(state.octave, 3) << r;
        EXPECT_TRUE(events.empty()) << r;
    }
}

std::vector<double> random_values;
size_t random_next = 0;
double scripted_random() {
    // Wraps around at the end of the list, so a script shorter than the number of draws repeats.
    // The list must not be empty, since the remainder by zero is undefined.
    double v = random_values[random_next % random_values.size()];
    ++random_next;
    return v;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_shutdown();
        // Process id and test name give each test a directory of its own, so runs side by side do
        // not write into each other's WAV file.
        dir_ = fs::temp_directory_path() / ("gedan-sound-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        ::setenv("GEDAN_HOME", (dir_ / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        dos_init();
        wav_ = (dir_ / "out.wav").string();
        ::setenv("GEDAN_SOUND", ("wav:" + wav_).c_str(), 1);
        // The switch lives in a global that outlasts the test; TearDown puts this value back.
        saved_sound_ = program.sound_enabled;
        random_values = {0.5, 0.5, 0.5};
        random_next = 0;
        sound_set_random(scripted_random);
    }
    void TearDown() override {
        sound_shutdown();
        sound_set_random(nullptr);
        program.sound_enabled = saved_sound_;
        ::unsetenv("GEDAN_SOUND");
        fs::remove_all(dir_);
    }
    // Samples the parser's events for these strings take.
    static double samples_of(const std::vector<std::string>& texts) {
        // One state serves all the strings in turn, because the tempo and octave set by the prefix
        // must still hold for the notes that follow.
        MmlState state;
        std::vector<NoteEvent> events;
        for (const std::string& t : texts) mml_parse(t, state, events);
        double seconds = 0;
        for (const NoteEvent& e : events) seconds += e.sound_seconds + e.silent_seconds;
        // Rounded once over the whole sum, not note by note, so that small fractions do not add
        // up; the tests compare this length exactly.
        return std::round(seconds * kAudioSampleRate);
    }
    WavFile heard() {
        // The output is closed before the file is read back. A later play_sound in the same test
        // therefore starts a new recording, and TearDown may call the shutdown a second time.
        sound_shutdown();
        WavFile w;
        read_wav(wav_, w);
        return w;
    }
    fs::path dir_;
    std::string wav_;
    bool saved_sound_ = false;
};

TEST_F(SoundTest, SilentWhileSoundIsOff) {
    // Kind 0 is left out because it would turn the sound on.
    for (int kind : {1, 2, 4}) {
        program.sound_enabled = false;
        play_sound(SoundKind(kind));
        WavFile w = heard();
        EXPECT_TRUE(w.samples.empty()) << "kind " << kind;
        EXPECT_FALSE(program.sound_enabled) << "kind " << kind;
    }
}

TEST_F(SoundTest, PlaysEachKindWhileSoundIsOn) {
    struct Case {
        int kind;
        std::vector<double> random;
    };
    const std::vector<Case> cases = {
        {1, {0.5, 0.5}},
        {4, {0.0, 0.9}},
        {2, {0.5, 0.5, 0.0}},
        {2, {0.9, 0.1, 0.95}},
    };
    for (const Case& c : cases) {
        program.sound_enabled = true;
        random_values = c.random;
        random_next = 0;
        play_sound(SoundKind(c.kind));
        std::vector<double> r = c.random;
        // Kinds 1 and 4 are scripted with two values, while sound_signal_text takes three; the
        // missing motif value becomes 0.
        r.resize(3, 0.0);
        WavFile w = heard();
        // An exact match also shows that each case is heard alone, without the samples of the case
        // before it.
        EXPECT_EQ(static_cast<double>(w.samples.size()), samples_of(sound_signal_text(c.kind, r[0], r[1], r[2])))
            << "kind " << c.kind;
        EXPECT_TRUE(program.sound_enabled);
    }
}

// Kind 0 switches on with a motif and off with the click.
TEST_F(SoundTest, KindZeroToggles) {
    program.sound_enabled = false;
    random_values = {0.5, 0.5, 0.99};
    play_sound(sound_switch);
    EXPECT_TRUE(program.sound_enabled);
    random_values = {0.5, 0.5};
    // Three values were drawn for the motif, so the position goes back to the start of the new,
    // shorter script.
    random_next = 0;
    play_sound(sound_switch);
    EXPECT_FALSE(program.sound_enabled);
    // Read once after both calls, so the motif and the click stand one after the other in the same
    // recording.
    WavFile w = heard();
    double motif = samples_of(sound_signal_text(2, 0.5, 0.5, 0.99));
    double click = samples_of(sound_signal_text(1, 0.5, 0.5, 0.0));
    ASSERT_EQ(static_cast<double>(w.samples.size()), motif + click);
    // The last tone is the click's high g, the first one the motif's g of O2.
    std::vector<WavTone> tones = wav_find_tones(w.samples, w.rate);
    ASSERT_GE(tones.size(), 2u);
    // The g of octave 2 is 392 Hz and the click's g in octave 6 lies four octaves higher, 392 * 16
    // = 6272 Hz. The 2 % allowed is well below a semitone, which is about 6 %, so a neighbouring
    // note would fail.
    EXPECT_NEAR(tones.front().frequency, 392.0, 0.02 * 392.0);
    EXPECT_NEAR(tones.back().frequency, 6271.93, 0.02 * 6271.93);
}

// Without a scripted source the generator is seeded from the clock and
// still picks one of the motifs.
TEST_F(SoundTest, ClockSeededMotifIsOneOfTheEight) {
    sound_set_random(nullptr);
    program.sound_enabled = true;
    play_sound(sound_motif);
    WavFile w = heard();
    std::vector<WavTone> tones = wav_find_tones(w.samples, w.rate);
    // The shortest motif has three notes, c+ e a.
    ASSERT_GE(tones.size(), 3u);
    for (const WavTone& t : tones) {
        EXPECT_LT(wav_scale_error(t.frequency), 0.02) << t.frequency;
        // The bounds enclose what the motifs can reach. The lowest note is the b below octave 1,
        // about 123 Hz, and the highest the d above octave 3, about 1175 Hz. The click at 6272 Hz
        // would fall outside.
        EXPECT_GT(t.frequency, 100.0);
        EXPECT_LT(t.frequency, 1200.0);
    }
}

}  // namespace
