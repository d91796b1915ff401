// The " FEHLER " box and the report of a failed file operation.
#include <algorithm>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/temp_home.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "toolkit_cleanup.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/toolkit/toolkit.h"

namespace {

class ErrorBoxTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        headless_reset();
        toolkit_open();
        clear_colour_schemes();
        colours = Colours{};
        colours_blue(1, 2);  // the scheme of the module that shows the box
    }
    void TearDown() override {
        close_everything_open();
        flush_keyboard();
        toolkit_close();
        clear_colour_schemes();
        TempHome::TearDown();
    }
};

TEST_F(ErrorBoxTest, CodeZeroShowsNothing) {
    std::string before = headless_dump();
    headless_push_key(keys::enter);
    show_error_box(0);
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(headless_pending(), 1u);  // no key was taken
}

TEST_F(ErrorBoxTest, BoxWaitsForTheUserAndLeavesTheScreenAsItWas) {
    int16_t code = 0;
    describe_error(code, 53);
    errors.current_file_name = "c:\\at.nrt";
    std::string before = headless_dump();
    Colours colours_before = colours;
    headless_push_key(keys::enter);
    show_error_box(code);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(colours.text_attr, colours_before.text_attr);  // the red scheme is gone again
    EXPECT_EQ(colours.frame_attr, colours_before.frame_attr);
}

// The script runs dry while the box waits, so the box is still on screen.
TEST_F(ErrorBoxTest, BoxShowsFileNameEmptyLineAndMessage) {
    struct Case {
        int16_t code;
        std::vector<std::string> lines;  // texts expected in the box, top to bottom
    };
    const std::vector<Case> cases = {
        {53, {"C:\\AT.NRT", "Die Datei ist nicht vorhanden!"}},
        {64, {"Unzulässiger Dateiname!"}},
        {27, {"Ihr Drucker ist nicht bereit!"}},
        {5, {"Undefinierter Fehler, FehlerCode: 5"}},
    };
    for (const Case& c : cases) {
        int16_t code = 0;
        describe_error(code, c.code);
        errors.current_file_name = "c:\\at.nrt";
        EXPECT_THROW(show_error_box(code), HeadlessScriptExhausted);
        std::string screen = headless_dump();
        EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << screen;
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = screen.find(line, at);
            EXPECT_NE(found, std::string::npos) << c.code << ": " << line << "\n" << screen;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_EQ(screen.find("c:\\at.nrt"), std::string::npos) << screen;
        if (c.code == 53) {  // an empty line between name and message
            size_t name_row = std::count(screen.begin(), screen.begin() + long(screen.find("C:\\AT.NRT")), '\n');
            size_t text_row = std::count(screen.begin(), screen.begin() + long(screen.find("Die Datei")), '\n');
            EXPECT_EQ(text_row, name_row + 2) << screen;
        }
        TearDown();
        SetUp();
    }
}

// The report names the file only when there is something to tell.
TEST_F(ErrorBoxTest, ReportOfAFileErrorNamesTheFile) {
    errors.current_file_name = "C:\\ALT.TXT";
    report_file_error("c:\\at.n0", 0);
    EXPECT_EQ(errors.current_file_name, "C:\\ALT.TXT") << "nothing failed, nothing named";
    EXPECT_EQ(headless_pending(), 0u);
    int16_t code = 0;
    describe_error(code, dos_error::disk_full);
    EXPECT_THROW(report_file_error("c:\\at.n0", code), HeadlessScriptExhausted);
    EXPECT_EQ(errors.current_file_name, "c:\\at.n0");
    std::string screen = headless_dump();
    EXPECT_NE(screen.find("C:\\AT.N0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Die Diskette ist voll!"), std::string::npos) << screen;
}

}  // namespace
