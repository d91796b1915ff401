// Error numbers, their German texts and the " FEHLER " box.
#include <algorithm>

#include <gtest/gtest.h>

#include "frame/errors.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/temp_home.h"
#include "ui/colours.h"
#include "ui/toolkit/toolkit.h"
#include "toolkit_cleanup.h"

namespace {

// Follows an error number from its German text to the box on the screen. describe_error() stores
// the number in its first argument and the text in errors.error_message; error_box_text() and
// show_error_box() then work from the code, that message and errors.current_file_name. The first
// two tests need no screen, while ErrorBoxTest draws on the headless one and answers with scripted
// keys. The errors object is global and the fixture does not reset it, so a test sets the message
// and the file name it depends on.
TEST(Errors, TextOfEveryNumber) {
    struct Case {
        int number;
        const char* text;
        bool file_error;
    };
    // Numbers without a text of their own share the last form, which ends in the number: a blank
    // stands where a minus sign would, so 5 gives ": 5" and -3 gives ":-3". 32767 is the largest
    // value the int16_t code can hold.
    const std::vector<Case> cases = {
        {24, "Keine Quittung für Datensendung!", false},
        {25, "Hardwarefehler!", false},
        {27, "Ihr Drucker ist nicht bereit!", false},
        {53, "Die Datei ist nicht vorhanden!", true},
        {57, "Fehler bei Peripheriegerät!", false},
        {61, "Die Diskette ist voll!", true},
        {62, "Keine Daten in Datei!", true},
        {64, "Unzulässiger Dateiname!", false},
        {68, "Das Peripheriegerät ist nicht verfügbar!", false},
        {70, "Der Datenträger ist schreibgeschützt!", true},
        {71, "Ihr Laufwerk ist nicht bereit!", true},
        {72, "Der Datenträger ist defekt!", true},
        {75, "Der Zugriff ist gesperrt!", true},
        {76, "Das Verzeichnis existiert nicht!", true},
        {5, "Undefinierter Fehler, FehlerCode: 5", false},
        {0, "Undefinierter Fehler, FehlerCode: 0", false},
        {-3, "Undefinierter Fehler, FehlerCode:-3", false},
        {32767, "Undefinierter Fehler, FehlerCode: 32767", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437::to_utf8(error_text(c.number)), c.text) << c.number;
        EXPECT_EQ(is_file_error(c.number), c.file_error) << c.number;
        int16_t code = 0;
        // Without this the text of the case before could still be there and hide a
        // describe_error() that stores nothing.
        errors.error_message.clear();
        describe_error(code, c.number);
        end_error_handling();
        EXPECT_EQ(code, c.number);
        EXPECT_EQ(cp437::to_utf8(errors.error_message), c.text) << c.number;
    }
}

TEST(Errors, BoxTextNamesTheFileOnlyForFileErrors) {
    struct Case {
        int16_t code;
        const char* file;
        const char* text;
    };
    // Only a file error puts the name in front, in capitals: ü becomes Ü while ß stays. 64 speaks
    // of a file name but is_file_error() is false for it, so its text stands alone.
    const std::vector<Case> cases = {
        {53, "c:\\at.nrt", "C:\\AT.NRT≡≡Die Datei ist nicht vorhanden!"},
        {70, "c:\\grüße.txt", "C:\\GRÜßE.TXT≡≡Der Datenträger ist schreibgeschützt!"},
        {64, "c:\\at.nrt", "Unzulässiger Dateiname!"},
        {27, "c:\\at.nrt", "Ihr Drucker ist nicht bereit!"},
        {5, "c:\\at.nrt", "Undefinierter Fehler, FehlerCode: 5"},
    };
    for (const Case& c : cases) {
        int16_t code = 0;
        describe_error(code, c.code);
        errors.current_file_name = cp437::from_utf8(c.file);
        EXPECT_EQ(cp437::to_utf8(error_box_text(code)), c.text) << c.code;
    }
    errors.error_message.clear();  // a code set by hand still gets its text
    // The last case left the text for 5 behind. With that cleared, the text has to come from the
    // code 64 itself.
    EXPECT_EQ(cp437::to_utf8(error_box_text(64)), "Unzulässiger Dateiname!");
}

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
        // Boxes still open after a test are closed while the toolkit is running; the data
        // directory goes last.
        close_everything_open();
        flush_keyboard();
        toolkit_close();
        clear_colour_schemes();
        TempHome::TearDown();
    }
};

TEST_F(ErrorBoxTest, CodeZeroShowsNothing) {
    std::string before = headless_dump();
    // The key is bait: a box that opened by mistake would take it, and the count below would drop
    // to 0.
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
    // The key has to be queued before the call, because a box that finds the script empty throws
    // instead of waiting.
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
            // Searching from the last hit enforces the order from top to bottom. If a text is
            // missing, the old position is kept, so the next one is still looked for.
            size_t found = screen.find(line, at);
            EXPECT_NE(found, std::string::npos) << c.code << ": " << line << "\n" << screen;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_EQ(screen.find("c:\\at.nrt"), std::string::npos) << screen;
        if (c.code == 53) {  // an empty line between name and message
            // The number of line ends before a text is its row, counted from 0. A name in row 10
            // puts the message in row 12, with just the empty line between them.
            size_t name_row = std::count(screen.begin(), screen.begin() + long(screen.find("C:\\AT.NRT")), '\n');
            size_t text_row = std::count(screen.begin(), screen.begin() + long(screen.find("Die Datei")), '\n');
            EXPECT_EQ(text_row, name_row + 2) << screen;
        }
        // The box is still open after the exception, so the fixture is taken down and set up again
        // for the next case. SetUp() must come last, since GoogleTest calls TearDown() once more
        // after the body.
        TearDown();
        SetUp();
    }
}

}  // namespace
