// A fresh data directory (TempHome), a headless screen and the printer channel writing
// to a file, so a test can read back the exact bytes a printout sent.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/errors.h"
#include "base/globals.h"
#include "platform/devices/printer.h"
#include "platform/files/dos.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "print/engine.h"
#include "ui/toolkit/toolkit.h"

class PrintFixture : public TempHome {
protected:
    std::filesystem::path dir;  // the private tree
    std::filesystem::path printer_file;

    void SetUp() override {
        TempHome::SetUp();
        dir = root;
        printer_file = dir / "printer.out";
        use_printer("file:" + printer_file.string());
        printer_set_timeout(-1);
        printer_set_device_calls({});
        headless_reset();
        toolkit_open();
        program.pause_unit = 0;
        print_state = {};
        errors = {};
    }

    void TearDown() override {
        toolkit_close();
        TempHome::TearDown();
        printer_reload();
    }

    static void use_printer(const std::string& destination) {
        setenv("GEDAN_PRINTER", destination.c_str(), 1);
        printer_reload();
    }

    // Everything the printer received so far.
    std::string printed() const {
        std::ifstream in(printer_file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Readable expectations: UTF-8 box characters to CP437, "|" as the line end.
inline std::string stream_of(const std::string& utf8) {
    std::string out;
    for (char ch : cp437::from_utf8(utf8)) {
        if (ch == '|') out += "\r\n";
        else out += ch;
    }
    return out;
}
