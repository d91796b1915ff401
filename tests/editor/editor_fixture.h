// A fresh data directory (TempHome), clock, headless screen and program
// state for the page editor, notebook and memo tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/globals.h"
#include "editor/commands.h"
#include "platform/files/dos.h"
#include "platform/process/clock.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "print/profile.h"
#include "toolkit_cleanup.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"

class EditorTest : public TempHome {
protected:
    void SetUp() override { start(25); }

    void TearDown() override {
        close_everything_open();
        flush_keyboard();
        toolkit_close();
        TempHome::TearDown();
    }

    // The notebook's profile as its entry builds it, for the notebook-only commands.
    static OutputProfile notebook_profile() {
        OutputProfile p;
        p.notebook_mark = -1;
        p.module_title = "Notizbuch";
        return p;
    }

    // A screen of max_rows available rows (50 for the 50-line mode).
    void start(int max_rows) {
        TempHome::SetUp();
        setenv("GEDAN_PRINTER", ("file:" + root + "/lpt1").c_str(), 1);
        setenv("GEDAN_NOW", "2026-03-05T14:07:09", 1);
        clock_reload();
        headless_reset(max_rows);
        toolkit_open();
        program = ProgramState{};
        program.home_dir = program_dir_of();
        program.help_file = program.home_dir + "Gedanken.bct";
        program.pause_unit = 0;
        program.mono_display = false;
        errors = ErrorState{};
        editor_texts = EditorTexts{};
        clear_colour_schemes();
        colours = Colours{};
    }

    // Host side of a file in the data directory, independent of the code under test.
    std::string host(const std::string& name) const { return home + "/" + name; }
    void put(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(home);
        std::ofstream(host(name), std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const {
        std::ifstream in(host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(host(name)); }
    std::string printed() const {
        std::ifstream in(root + "/lpt1", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Lines of a file split at CR LF (the last line end dropped).
    std::vector<std::string> file_lines(const std::string& name) const {
        std::vector<std::string> lines;
        std::string bytes = get(name);
        size_t from = 0;
        for (size_t p; (p = bytes.find("\r\n", from)) != std::string::npos; from = p + 2)
            lines.push_back(bytes.substr(from, p - from));
        if (from < bytes.size()) lines.push_back(bytes.substr(from));
        return lines;
    }

    // Characters of a screen row from a column on (1-based).
    static std::string row_text(int row, int col, size_t length) {
        return headless_row(row).substr(size_t(col) - 1, length);
    }
};
