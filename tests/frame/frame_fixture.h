// A private data directory, a fresh headless screen and a fresh program
// state for the frame, settings and form viewer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/globals.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "settings/settings.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir_template[] = "/tmp/gedan-frame-XXXXXX";
        root_ = mkdtemp(dir_template);
        home_ = root_ + "/home";
        setenv("GEDAN_HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (root_ + "/xdg").c_str(), 1);
        setenv("GEDAN_SOUND", "off", 1);
        setenv("GEDAN_NOW", "2026-12-24T10:30:00", 1);
        clock_reload();
        dos_init();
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
        while (menu_depth() > 0) close_menu();
        while (window_depth() > 0) close_window();
        drop_mouse_zones(zone_count());
        toolkit_close();
        unsetenv("GEDAN_NOW");
        clock_reload();
        std::filesystem::remove_all(root_);
    }

    // A file of the data directory, as bytes; "" when it is missing.
    std::string read_file(const std::string& name) const {
        std::ifstream in(home_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool file_exists(const std::string& name) const { return std::filesystem::exists(home_ + "/" + name); }
    void write_file(const std::string& name, const std::string& bytes) const {
        std::ofstream(home_ + "/" + name, std::ios::binary) << bytes;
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

    std::string root_;
    std::string home_;
};
