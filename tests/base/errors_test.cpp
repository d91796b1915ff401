// Error numbers and their German texts.
#include <algorithm>

#include <gtest/gtest.h>

#include "base/errors.h"
#include "platform/text/cp437.h"

namespace {

// Each number is looked up twice, directly through error_text and through the message that
// describe_error stores, so the two ways must give the same German text.
TEST(Errors, TextOfEveryNumber) {
    struct Case {
        int number;
        const char* text;
        bool file_error;
    };
    // A number without a text of its own gets the general message with the number at its end. A
    // blank stands where the sign would go, so 5 gives "FehlerCode: 5" but -3 gives
    // "FehlerCode:-3".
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
        // Emptied before each number, or the text left by the previous case could pass for this
        // one's.
        errors.error_message.clear();
        describe_error(code, c.number);
        // The message is read after this call, so it has to outlast the end of the error handling.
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
    // Number 64 is about a file name and still shows none, because is_file_error is false for it.
    // Capitals follow the code page: "grüße" becomes "GRÜßE", with ü raised and ß kept.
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
        // Set after describe_error, so the name must be picked up when the box text is built.
        errors.current_file_name = cp437::from_utf8(c.file);
        EXPECT_EQ(cp437::to_utf8(error_box_text(code)), c.text) << c.code;
    }
    errors.error_message.clear();  // a code set by hand still gets its text
    EXPECT_EQ(cp437::to_utf8(error_box_text(64)), "Unzulässiger Dateiname!");
}

}  // namespace
