// A fresh headless screen, data directory (TempHome) and program state for
// the menu, menu bar and colour tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/globals.h"
#include "platform/files/dos.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "toolkit_cleanup.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"

class HeadlessMenuTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        headless_reset();
        toolkit_open();
        program = ProgramState{};
        program.pause_unit = 0;
        program.mono_display = false;
        clear_colour_schemes();
        colours = Colours{};
    }

    void TearDown() override {
        close_everything_open();
        flush_keyboard();
        toolkit_close();
        TempHome::TearDown();
    }

    // Characters of a screen row from a column on (1-based).
    static std::string row_text(int row, int col, size_t length) {
        return headless_row(row).substr(size_t(col) - 1, length);
    }
};
