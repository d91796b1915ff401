// The speaker thread and its outputs: what reaches a WAV file, in what order,
// with which pitches, and that a full header is there after every flush.
#include "platform/devices/audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/devices/mml.h"
#include "platform/wav_reader.h"

namespace {

namespace fs = std::filesystem;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio_shutdown();
        dir_ = fs::temp_directory_path() / ("gedan-audio-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        wav_ = (dir_ / "out.wav").string();
        ::setenv("GEDAN_SOUND", ("wav:" + wav_).c_str(), 1);
    }
    void TearDown() override {
        audio_shutdown();
        ::unsetenv("GEDAN_SOUND");
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string wav_;
};

double total_seconds(const std::vector<AudioTone>& tones) {
    double t = 0;
    for (const AudioTone& a : tones) t += a.sound_seconds + a.silent_seconds;
    return t;
}

std::vector<AudioTone> tones_of(const std::string& mml) {
    std::vector<AudioTone> tones;
    for (const NoteEvent& e : mml_parse(mml)) tones.push_back({e.frequency, e.sound_seconds, e.silent_seconds});
    return tones;
}

// Checks every tone of the expected list against its stretch of samples:
// the pitch within 2 %, the silence after it exact zeros.
// Sample positions are rounded on the running time, as the player does.
void expect_tones(const WavFile& w, const std::vector<AudioTone>& tones, double start_seconds = 0) {
    double t = start_seconds;
    for (size_t i = 0; i < tones.size(); ++i) {
        const AudioTone& a = tones[i];
        size_t on_begin = static_cast<size_t>(std::llround(t * w.rate));
        size_t on_end = static_cast<size_t>(std::llround((t + a.sound_seconds) * w.rate));
        size_t off_end = static_cast<size_t>(std::llround((t + a.sound_seconds + a.silent_seconds) * w.rate));
        t += a.sound_seconds + a.silent_seconds;
        ASSERT_LE(off_end, w.samples.size()) << "tone " << i;
        if (a.frequency > 0) {
            double hz = wav_frequency_between(w.samples, on_begin, on_end, w.rate);
            EXPECT_NEAR(hz, a.frequency, 0.02 * a.frequency) << "tone " << i;
        } else {
            on_end = on_begin;
        }
        for (size_t s = on_end; s < off_end; ++s) ASSERT_EQ(w.samples[s], 0) << "tone " << i << " sample " << s;
    }
}

TEST_F(AudioTest, WavHoldsTheTonesOfAString) {
    const std::vector<std::string> strings = {
        "T120O2L8MN c e g >c< P8 MS a b ML c+ d-",
        "MNL64ML cdefgab agfedc",
        "T255mbMNO6L64g",
        "T 138MB O 1 L48<MLb>dMNg",
    };
    for (const std::string& s : strings) {
        audio_shutdown();
        std::vector<AudioTone> tones = tones_of(s);
        audio_play(tones);
        audio_shutdown();
        WavFile w;
        ASSERT_TRUE(read_wav(wav_, w)) << s;
        EXPECT_EQ(w.format, 1) << s;
        EXPECT_EQ(w.channels, 1) << s;
        EXPECT_EQ(w.bits, 16) << s;
        EXPECT_EQ(w.rate, kAudioSampleRate) << s;
        EXPECT_EQ(w.data_size, w.file_size - 44) << s;
        EXPECT_EQ(w.riff_size, w.file_size - 8) << s;
        EXPECT_EQ(static_cast<double>(w.samples.size()), std::round(total_seconds(tones) * w.rate)) << s;
        expect_tones(w, tones);
    }
}

TEST_F(AudioTest, SignalsQueueBehindEachOther) {
    std::vector<AudioTone> first = tones_of("O2L16ML a");
    std::vector<AudioTone> second = tones_of("O3L16MS e");
    audio_play(first);
    audio_play(second);
    audio_shutdown();
    WavFile w;
    ASSERT_TRUE(read_wav(wav_, w));
    std::vector<AudioTone> both = first;
    both.insert(both.end(), second.begin(), second.end());
    expect_tones(w, both);
}

// The file is complete whenever the queue has run dry, not only at the end.
TEST_F(AudioTest, HeaderIsCurrentAfterEachDrain) {
    audio_play(tones_of("O2L16 a"));
    audio_drain();
    WavFile w;
    ASSERT_TRUE(read_wav(wav_, w));
    EXPECT_EQ(w.data_size, w.file_size - 44);
    EXPECT_EQ(static_cast<double>(w.samples.size()), std::round(total_seconds(tones_of("O2L16 a")) * w.rate));
    audio_play(tones_of("O3L16 c"));
    audio_drain();
    ASSERT_TRUE(read_wav(wav_, w));
    EXPECT_EQ(w.data_size, w.file_size - 44);
    EXPECT_EQ(w.riff_size, w.file_size - 8);
    expect_tones(w, tones_of("O3L16 c"), total_seconds(tones_of("O2L16 a")));
}

// The default output through ALSA, with a configuration whose default
// device is a raw file, so the test needs no sound card.
TEST_F(AudioTest, DefaultDeviceGetsTheSamples) {
    std::string raw = (dir_ / "alsa.raw").string();
    std::string conf = (dir_ / "asound.conf").string();
    {
        std::ofstream out(conf);
        out << "pcm.!default { type file slave.pcm { type null } file \"" << raw << "\" format \"raw\" }\n";
    }
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    ::unsetenv("GEDAN_SOUND");
    std::vector<AudioTone> tones = tones_of("T200O3L16MN c e g");
    audio_play(tones);
    audio_shutdown();
    ::unsetenv("ALSA_CONFIG_PATH");
    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavFile w;
    w.rate = kAudioSampleRate;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) w.samples.push_back(static_cast<int16_t>(wav_le(bytes, i, 2)));
    ASSERT_GE(static_cast<double>(w.samples.size()), std::round(total_seconds(tones) * w.rate));
    expect_tones(w, tones);
}

// Without a device the player stays silent, says nothing on the terminal,
// and still takes the time the notes would take.
TEST_F(AudioTest, MissingDeviceIsQuietButPaced) {
    std::string conf = (dir_ / "asound.conf").string();
    {
        std::ofstream out(conf);
        out << "# no default device\n";
    }
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    ::unsetenv("GEDAN_SOUND");
    ::testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    audio_play(tones_of("T120O2L8 a"));
    audio_drain();
    auto took = std::chrono::steady_clock::now() - start;
    audio_shutdown();
    std::string said = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ALSA_CONFIG_PATH");
    EXPECT_EQ(said, "");
    EXPECT_GE(took, std::chrono::milliseconds(240));
}

TEST_F(AudioTest, OffWritesNothing) {
    ::setenv("GEDAN_SOUND", "off", 1);
    audio_play(tones_of("O2 a"));
    audio_drain();
    audio_shutdown();
    EXPECT_FALSE(fs::exists(wav_));
}

TEST_F(AudioTest, ShutdownReadsTheOutputAgain) {
    audio_play(tones_of("O2L16 a"));
    audio_shutdown();
    std::string other = (dir_ / "second.wav").string();
    ::setenv("GEDAN_SOUND", ("wav:" + other).c_str(), 1);
    audio_play(tones_of("O3L16 c"));
    audio_shutdown();
    WavFile a, b;
    ASSERT_TRUE(read_wav(wav_, a));
    ASSERT_TRUE(read_wav(other, b));
    expect_tones(a, tones_of("O2L16 a"));
    expect_tones(b, tones_of("O3L16 c"));
}

TEST_F(AudioTest, UnwritableWavPathIsSilent) {
    ::setenv("GEDAN_SOUND", ("wav:" + (dir_ / "missing" / "out.wav").string()).c_str(), 1);
    audio_play(tones_of("O2 a"));
    audio_drain();
    audio_shutdown();
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// Queuing never waits for the notes, and a silent output (a console speaker
// that is not there) stops at once at shutdown. The bound is far above what
// either takes; it only catches playing in the caller's thread.
TEST_F(AudioTest, PlayingDoesNotBlockTheCaller) {
    ::setenv("GEDAN_SOUND", "console", 1);
    auto start = std::chrono::steady_clock::now();
    audio_play({{0.0, 0.0, 60.0}});
    audio_shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
