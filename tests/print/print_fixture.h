// A fresh data directory, a headless screen and the printer channel writing
// to a file, so a test can read back the exact bytes a printout sent.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/base/errors.h"
#include "frame/base/globals.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/printer.h"
#include "print/engine.h"
#include "ui/toolkit/toolkit.h"

class PrintFixture : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::filesystem::path printer_file;

    void SetUp() override {
        char tmpl[] = "/tmp/gedan-print-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("GEDAN_HOME", (dir / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
        dos_init();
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
        unsetenv("GEDAN_PRINTER");
        std::filesystem::remove_all(dir);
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
