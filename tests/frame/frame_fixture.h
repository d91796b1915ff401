// A private data directory (TempHome), a fresh headless screen and a fresh
// program state for the frame, settings and form viewer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "base/sound.h"
#include "platform/devices/audio.h"
#include "platform/devices/mml.h"
#include "platform/files/dos.h"
#include "platform/process/clock.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "platform/wav_reader.h"
#include "settings/settings.h"
#include "toolkit_cleanup.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"

class FrameTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        setenv("GEDAN_NOW", "2026-12-24T10:30:00", 1);
        clock_reload();
        headless_reset();
        toolkit_open();
        program = ProgramState{};
        program.home_dir = "C:\\";
        program.help_file = "C:\\Gedanken.bct";
        program.program_path = "C:\\GEDAN.EXE";
        program.pause_unit = 0;
        program.mono_display = false;
        settings = Settings{};
        clear_colour_schemes();
        colours = Colours{};
    }

    void TearDown() override {
        close_everything_open();
        toolkit_close();
        TempHome::TearDown();
    }

    // A file of the data directory, as bytes; "" when it is missing.
    std::string read_file(const std::string& name) const {
        std::ifstream in(home + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool file_exists(const std::string& name) const { return std::filesystem::exists(home + "/" + name); }
    void write_file(const std::string& name, const std::string& bytes) const {
        std::ofstream(home + "/" + name, std::ios::binary) << bytes;
    }

    // Characters of a screen row from a column on (1-based), CP437.
    static std::string row_text(int row, int col, size_t length) {
        return headless_row(row).substr(size_t(col) - 1, length);
    }
    static uint8_t attr_at(int row, int col) { return headless_row_attrs(row)[size_t(col) - 1]; }
    static bool screen_has(const std::string& cp437_text) {
        for (int r = 1; r <= 25; ++r)
            if (headless_row(r).find(cp437_text) != std::string::npos) return true;
        return false;
    }
};

// The signals played while it lives, written to a WAV file, with every
// random number 0.5: tempo 175, octave 2, motif 4.
class SoundCapture {
public:
    explicit SoundCapture(std::string path) : path_(std::move(path)) {
        audio_shutdown();
        std::filesystem::remove(path_);
        setenv("GEDAN_SOUND", ("wav:" + path_).c_str(), 1);
        sound_set_random([] { return 0.5; });
    }
    ~SoundCapture() {
        audio_shutdown();
        sound_set_random(nullptr);
        setenv("GEDAN_SOUND", "off", 1);
    }
    // Ends the capture; the samples written (none when nothing sounded).
    WavFile heard() {
        audio_shutdown();
        WavFile w;
        read_wav(path_, w);
        return w;
    }
    // Events of a signal of this kind as the capture's random numbers give it.
    static std::vector<NoteEvent> events_of(int kind) {
        MmlState state;
        std::vector<NoteEvent> events;
        for (const std::string& t : sound_signal_text(kind, 0.5, 0.5, 0.5)) mml_parse(t, state, events);
        return events;
    }
    // Samples that signals of these kinds fill, one after the other.
    static double samples_of(const std::vector<int>& kinds) {
        double seconds = 0;
        for (int kind : kinds)
            for (const NoteEvent& e : events_of(kind)) seconds += e.sound_seconds + e.silent_seconds;
        return std::round(seconds * kAudioSampleRate);
    }

private:
    std::string path_;
};
