// A fresh data directory (TempHome) and headless screen for the toolkit tests, with
// helpers to script keys and to read cells back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos.h"
#include "platform/process/clock.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "toolkit_cleanup.h"
#include "ui/toolkit/toolkit.h"

// Gives each toolkit test its own data directory and a 25-row headless screen, and takes both down
// again. Derived fixtures call this SetUp before their own settings. The helpers read vscreen or
// headless_row directly, with rows and columns counted from 1 as in the toolkit calls.
class ToolkitTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        headless_reset(25);
        toolkit_open();
    }

    void TearDown() override {
        // Whatever a test left open or queued goes first, while the toolkit is still running; the
        // base class comes last, in reverse order of SetUp.
        close_everything_open();
        stuff_keys("");
        toolkit_close();
        TempHome::TearDown();
    }

    static Cell cell(int row, int col) { return vscreen.cells[row - 1][col - 1]; }
    static uint8_t attr_at(int row, int col) { return cell(row, col).attr; }
    // Row text from a column on, n characters.
    static std::string text_at(int row, int col, size_t n) { return headless_row(row).substr(size_t(col - 1), n); }
    // Row text inside a full-width frame, without the trailing blanks.
    static std::string rtrim_row(int row) {
        // Offset 2 and length 77 give columns 3 to 79, leaving out the frame and the blank beside
        // it.
        std::string s = headless_row(row).substr(2, 77);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    static void fill_screen_pattern() {
        // Attributes run from 1 to 127 and characters from A to Z, so no cell is blank.
        for (int r = 0; r < kMaxScreenRows; ++r)
            for (int c = 0; c < kScreenCols; ++c)
                vscreen.cells[r][c] = Cell{uint8_t('A' + (r * 7 + c) % 26), uint8_t((r + c) % 127 + 1)};
    }
    static std::vector<Cell> screen_copy() {
        std::vector<Cell> v;
        for (int r = 0; r < kMaxScreenRows; ++r)
            for (int c = 0; c < kScreenCols; ++c) v.push_back(vscreen.cells[r][c]);
        return v;
    }
    void put_home_file(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(home);
        std::ofstream(home + "/" + name, std::ios::binary) << bytes;
    }
};

inline Key typed(char c) { return Key{uint8_t(c), 0}; }
inline std::vector<Key> typed_all(const std::string& cp437) {
    std::vector<Key> ks;
    for (char c : cp437) ks.push_back(typed(c));
    return ks;
}
