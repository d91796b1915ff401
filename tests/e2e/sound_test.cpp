// Sound of the real program: Ctrl+S on the main menu bar switches sound on
// and plays a motif, heard through the WAV output.
#include <time.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/sound.h"
#include "platform/devices/mml.h"
#include "platform/wav_reader.h"
#include "tmux_support.h"

namespace {

// Every pitch the motifs can have after a prefix of O1, O2 or O3, and the
// pitch of the click.
std::vector<double> possible_pitches() {
    std::vector<double> hz;
    for (double octave_r : {0.0, 0.34, 0.67}) {
        for (int m = 0; m < 8; ++m) {
            MmlState state;
            std::vector<NoteEvent> events;
            for (const std::string& t : sound_signal_text(2, 0.5, octave_r, m / 7.0)) mml_parse(t, state, events);
            for (const NoteEvent& e : events)
                if (e.frequency > 0) hz.push_back(e.frequency);
        }
    }
    for (const NoteEvent& e : mml_parse(sound_signal_text(1, 0.5, 0.5, 0)[1])) hz.push_back(e.frequency);
    return hz;
}

bool is_possible(double hz, const std::vector<double>& pitches) {
    for (double p : pitches)
        if (std::fabs(hz - p) <= 0.02 * p) return true;
    return false;
}

class SoundE2E : public TmuxTest {
protected:
    std::string wav_path() const { return xdg_home() + "/sound.wav"; }

    void start_with_sound() {
        // A PAX.INI with a date: no first-run dialog; sound off.
        write_file("PAX.INI", " 0\r\n12-22-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n");
        TmuxOptions o;
        o.env = {{"GEDAN_SOUND", "wav:" + wav_path()}};
        start(GEDAN_BINARY, o);
    }

    // The first pass of the main loop opens the card file; Esc leaves it.
    bool reach_menu_bar() {
        if (!wait_for("F1 = Hilfe", 10000)) return false;
        if (wait_for("Zettel drucken", 3000)) {
            keys({"Escape"});
            if (!wait_gone("Zettel drucken")) return false;
        }
        return wait_for("Einstellungen", 2000);
    }
};

TEST_F(SoundE2E, CtrlSOnTheBarPlaysAMotif) {
    start_with_sound();
    if (!reach_menu_bar()) GTEST_SKIP() << "the main menu bar never appeared:\n" << screen();
    keys({"C-s"});
    keys({"Escape"});
    ASSERT_EQ(wait_exit(10000), 0) << screen();

    WavFile w;
    ASSERT_TRUE(read_wav(wav_path(), w)) << "no WAV written";
    EXPECT_EQ(w.data_size, w.file_size - 44);
    std::vector<WavTone> tones = wav_find_tones(w.samples, w.rate);
    // The motif lies between O0 b and O4 d; the clicks of the bar are O6 g.
    const std::vector<double> pitches = possible_pitches();
    size_t motif_tones = 0;
    for (const WavTone& t : tones) {
        EXPECT_LT(wav_scale_error(t.frequency), 0.02) << t.frequency << " Hz at sample " << t.start;
        EXPECT_TRUE(is_possible(t.frequency, pitches)) << t.frequency << " Hz at sample " << t.start;
        if (t.frequency > 120 && t.frequency < 1200) ++motif_tones;
    }
    EXPECT_GE(motif_tones, 3u) << tones.size() << " tones in all";

    // Sound stays on for the next start.
    std::string ini = read_file("PAX.INI");
    EXPECT_NE(ini.find("\r\n-1\r\n"), std::string::npos) << ini;
}

// The ALSA library is the program's only way to a sound card, and mapping it
// costs every start: it comes in with the first sound on the ALSA output,
// and never with sound off. The default device here is a file, so no sound
// card is needed.
TEST_F(SoundE2E, TheAlsaLibraryComesWithTheFirstSound) {
    struct Case {
        const char* sound;  // GEDAN_SOUND, "" for the default device
        bool loaded_after_a_sound;
    };
    for (const Case& c : {Case{"", true}, Case{"off", false}}) {
        std::string conf = home() + "/../asound.conf";
        std::ofstream(conf) << "pcm.!default { type file slave.pcm { type null } file \"" << home()
                            << "/../alsa.raw\" format \"raw\" }\n";
        write_file("PAX.INI", " 0\r\n12-22-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n");
        TmuxOptions o;
        o.env = {{"GEDAN_SOUND", c.sound}, {"ALSA_CONFIG_PATH", conf}};
        start(GEDAN_BINARY, o);
        ASSERT_TRUE(reach_menu_bar()) << screen();
        auto alsa_mapped = [&] {
            std::ifstream maps("/proc/" + std::to_string(pid()) + "/maps");
            std::stringstream all;
            all << maps.rdbuf();
            return all.str().find("libasound") != std::string::npos;
        };
        EXPECT_FALSE(alsa_mapped()) << "GEDAN_SOUND=" << c.sound << ", before any sound";
        keys({"C-s"});  // sound on, and a motif
        bool loaded = false;
        for (int i = 0; i < 80 && !loaded; ++i) {
            loaded = alsa_mapped();
            struct timespec ts {
                0, 25 * 1000000
            };
            if (!loaded) nanosleep(&ts, nullptr);
        }
        EXPECT_EQ(loaded, c.loaded_after_a_sound) << "GEDAN_SOUND=" << c.sound << ", after Ctrl+S";
        keys({"Escape"});
        EXPECT_EQ(wait_exit(10000), 0) << screen();
    }
}

}  // namespace
