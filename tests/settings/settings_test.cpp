// The settings: the form's table, the conversion of its texts, the checks
// that send the user back, and GEDANKEN.DRK as the form reads and writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/frame_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "settings/form.h"
#include "settings/settings.h"
#include "ui/formview.h"

namespace {

// Builds the texts in the form's numbering: the empty string put in front makes field n sit at
// index n, and the resize fills up to the last field with empty texts. A test names just the
// leading fields it needs, so {"", "", "21"} gives "21" at index 3 and empty texts elsewhere.
std::vector<std::string> texts_of(std::vector<std::string> fields) {
    fields.insert(fields.begin(), "");
    fields.resize(kSettingsFields + 1);
    return fields;
}

TEST(SettingsFields, LabelsAndMasksHaveTheirWidths) {
    SettingsFields f = settings_fields();
    // This stops the test on a mismatch because the loop below indexes the vectors up to
    // kSettingsFields, and a shorter one would be read past its end.
    ASSERT_EQ(f.labels.size(), size_t(kSettingsFields + 1));
    // Entry 0 is filler for the unused slot in front of field 1. The texts are CP437 with one byte
    // per character, so size() is also the width in screen columns.
    const std::vector<size_t> label_widths = {0, 44, 44, 44, 44, 16, 16, 44, 16};
    const std::vector<size_t> mask_widths = {0, 2, 1, 2, 1, 48, 48, 1, 40};
    for (int i = 1; i <= kSettingsFields; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.labels[size_t(i)].size(), label_widths[size_t(i)]);
        EXPECT_EQ(f.masks[size_t(i)].size(), mask_widths[size_t(i)]);
        EXPECT_FALSE(f.help[size_t(i)].empty());
        EXPECT_EQ(f.rows[size_t(i)], i);
    }
    // The dotted leaders of the 44-column labels are middle dots (250), not
    // full stops; only the name's label has full stops.
    for (int i : {1, 2, 3, 4, 7}) {
        EXPECT_NE(f.labels[size_t(i)].find('\xFA'), std::string::npos) << "label " << i;
        EXPECT_EQ(f.labels[size_t(i)].find('.'), std::string::npos) << "label " << i;
    }
    // \x84 is the single CP437 byte for "ä", so the ten bytes compared here spell "BlattLänge".
    EXPECT_EQ(f.labels[1].substr(0, 10), "BlattL\x84nge");
    EXPECT_EQ(f.labels[8], "Ihr Name .......");
}

// One row of the conversion table. The numbers and the drive are what settings_from_texts must
// give; revisit, faults and marked are what check_settings must report. A revisit of 0 means that
// no field is wrong.
struct ConversionCase {
    std::string name;
    std::vector<std::string> fields;
    int16_t page_length, top_margin, left_margin, blank_lines;
    std::string backup_drive;
    int revisit, faults;
    std::vector<int> marked;  // fields whose text became "?"
};

// Runs the two steps in the order they depend on: the texts are converted first, then checked,
// because the check overwrites wrong texts with "?". The converted number stays as typed: "49"
// leaves page_length at 49 while text 1 becomes "?".
TEST(SettingsConversion, ConvertsAndChecks) {
    // With several faults revisit names the last wrong field and faults counts them. In the row
    // with both wrong, 30 lies below the lowest page length of 50 and 25 above the highest margin
    // of 20, which gives faults 2, revisit 3 and marks on fields 1 and 3.
    const std::vector<ConversionCase> cases = {
        {"all empty", {}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"page length 49 is wrong", {"49"}, 49, 0, 0, 0, "A", 1, 1, {1}},
        {"page length 91 is wrong", {"91"}, 91, 0, 0, 0, "A", 1, 1, {1}},
        {"page length 50 is fine", {"50"}, 50, 0, 0, 0, "A", 0, 0, {}},
        {"page length 90 is fine", {"90"}, 90, 0, 0, 0, "A", 0, 0, {}},
        {"page length 0 is continuous paper", {"0"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"a minus sign passes", {"-5", "", "-5"}, -5, 0, -5, 0, "A", 0, 0, {}},
        {"left margin 20 is fine", {"", "", "20"}, 0, 0, 20, 0, "A", 0, 0, {}},
        {"left margin 21 is wrong", {"", "", "21"}, 0, 0, 21, 0, "A", 3, 1, {3}},
        {"both wrong: back on the margin", {"30", "", "25"}, 30, 0, 25, 0, "A", 3, 2, {1, 3}},
        {"a lone minus reads as 0", {"", "-"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"J gives a spacer line", {"", "", "", "J"}, 0, 0, 0, 1, "A", 0, 0, {}},
        {"Y gives none", {"", "", "", "Y"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"N gives none", {"", "", "", "N"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"a lower-case j gives none", {"", "", "", "j"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"drive B is kept", {"", "", "", "", "", "", "B"}, 0, 0, 0, 0, "B", 0, 0, {}},
        {"drive 1 becomes A", {"", "", "", "", "", "", "1"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"a lower-case drive becomes A", {"", "", "", "", "", "", "b"}, 0, 0, 0, 0, "A", 0, 0, {}},
        {"top margin and text around a number", {"72x", "2", " 8"}, 72, 2, 8, 0, "A", 0, 0, {}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts = texts_of(c.fields);
        // The copy is needed because check_settings changes texts in place. Comparing against it
        // later shows that neither call touched a field that is not marked.
        const std::vector<std::string> before = texts;
        Settings s = settings_from_texts(texts);
        SettingsCheck check = check_settings(s, texts);
        EXPECT_EQ(s.page_length, c.page_length);
        EXPECT_EQ(s.top_margin, c.top_margin);
        EXPECT_EQ(s.left_margin, c.left_margin);
        EXPECT_EQ(s.blank_lines, c.blank_lines);
        EXPECT_EQ(s.backup_drive, c.backup_drive);
        EXPECT_EQ(check.revisit, c.revisit);
        EXPECT_EQ(check.faults, c.faults);
        for (int i = 1; i <= kSettingsFields; ++i) {
            bool marked = std::find(c.marked.begin(), c.marked.end(), i) != c.marked.end();
            EXPECT_EQ(texts[size_t(i)], marked ? "?" : before[size_t(i)]) << "field " << i;
        }
    }
}

// Printer codes stay the text the user typed; the conversion does not turn "27 64" into bytes. The
// empty text 6 and the CP437 byte \x81 in the name must come through as they are.
TEST(SettingsConversion, TextFieldsPassUnchanged) {
    std::vector<std::string> texts = texts_of({"72", "2", "8", "N", "27 64", "", "B", "Hans M\x81ller"});
    Settings s = settings_from_texts(texts);
    EXPECT_EQ(s.start_codes, "27 64");
    EXPECT_EQ(s.end_codes, "");
    EXPECT_EQ(s.owner_name, "Hans M\x81ller");
}

// Adds nothing to FrameTest; the class of its own gives the tests that need a data directory and a
// screen their own suite name, apart from the plain conversion tests above.
class SettingsFile : public FrameTest {};

TEST_F(SettingsFile, LoadModeReadsTheFileAndShowsNothing) {
    // The file has one line per field, in field order. The sixth line is a single blank that
    // stands for an empty text, which is why end_codes is expected as "" below.
    write_file("GEDANKEN.DRK", "72\r\n2\r\n8\r\nJ\r\n27 64\r\n \r\nB\r\nHans\r\n");
    // The screen is compared before and after the call. No key is queued either, so a form that
    // waited for input would end the test with HeadlessScriptExhausted.
    const std::string before = headless_dump();
    run_settings_form(1);
    EXPECT_EQ(settings.page_length, 72);
    EXPECT_EQ(settings.top_margin, 2);
    EXPECT_EQ(settings.left_margin, 8);
    EXPECT_EQ(settings.blank_lines, 1);
    EXPECT_EQ(settings.start_codes, "27 64");
    EXPECT_EQ(settings.end_codes, "");
    EXPECT_EQ(settings.backup_drive, "B");
    EXPECT_EQ(settings.owner_name, "Hans");
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(SettingsFile, MissingFileGivesTheDefaults) {
    // An old value is planted so that the empty name expected below proves the load reset it, and
    // did not just leave it alone.
    settings.owner_name = "old";
    run_settings_form(1);
    EXPECT_EQ(settings.page_length, 0);
    EXPECT_EQ(settings.backup_drive, "A");
    EXPECT_EQ(settings.owner_name, "");
    EXPECT_FALSE(file_exists("GEDANKEN.DRK"));
}

TEST_F(SettingsFile, LoadModeKeepsAWrongValueAndCutsLongLines) {
    // Page length 30 and margin 25 would both send the user back in the form, but loading keeps
    // them. Drive "1" still becomes A, and the 60 characters of the name are cut to 40, the width
    // of that field's mask.
    write_file("GEDANKEN.DRK", "30\r\n2\r\n25\r\n\r\n\r\n\r\n1\r\n" + std::string(60, 'n') + "\r\n");
    run_settings_form(1);
    EXPECT_EQ(settings.page_length, 30);
    EXPECT_EQ(settings.left_margin, 25);
    EXPECT_EQ(settings.backup_drive, "A");
    EXPECT_EQ(settings.owner_name, std::string(40, 'n'));
    EXPECT_EQ(read_file("GEDANKEN.DRK").substr(0, 4), "30\r\n") << "load mode writes nothing";
}

// A wrong page length brings the form back on field 1 showing "?"; leaving
// it again stores the "?", which reads as a valid 0.
TEST_F(SettingsFile, WrongValueBringsTheFormBack) {
    write_file("GEDANKEN.DRK", "49\r\n");
    SettingsForm form = settings_form(4);
    headless_push_key(keys::f10);
    // A true result means the form has to be shown again. cfg[2] then holds the field to start on,
    // and the 3 in cfg[5] makes the next round work on the texts in the form instead of reading
    // the file.
    EXPECT_TRUE(settings_form_round(form));
    EXPECT_EQ(form.cfg[2], 1);
    EXPECT_EQ(form.cfg[5], 3);
    EXPECT_EQ(form.fields.values[1], "?");
    // A round that ends with a fault saves nothing, so the file still has the wrong value as it
    // was.
    EXPECT_EQ(read_file("GEDANKEN.DRK"), "49\r\n");

    write_file("GEDANKEN.DRK", "");  // the second round must not read the file
    headless_push_key(keys::f10);
    EXPECT_FALSE(settings_form_round(form));
    EXPECT_EQ(settings.page_length, 0);
    EXPECT_EQ(read_file("GEDANKEN.DRK"), "?\r\n");
}

// Each wrong value sounds the error signal once when the form is left; the
// form then comes back on the last wrong field.
TEST_F(SettingsFile, WrongValuesSoundTheErrorSignal) {
    struct Case {
        std::string name;
        std::string file;
        int signals;
        int revisit;
    };
    const std::vector<Case> cases = {
        {"page length 49", "49\r\n", 1, 1},
        {"page length 30 and left margin 25", "30\r\n \r\n25\r\n", 2, 3},
        {"valid values", "72\r\n2\r\n8\r\n", 0, 0},
    };
    // The reference pitch is the first event of signal 4, the same kind the expected lengths below
    // are built from.
    const double c_of_octave_2 = SoundCapture::events_of(4).front().frequency;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture in each pass keeps the signals of one case out of the sample count of the
        // next.
        SoundCapture capture(root + "/signal.wav");
        program.sound_enabled = true;
        write_file("GEDANKEN.DRK", c.file);
        SettingsForm form = settings_form(4);
        headless_push_key(keys::f10);
        EXPECT_EQ(settings_form_round(form), c.revisit != 0);
        // Without a fault cfg[2] stays on 1, the field the form started on.
        EXPECT_EQ(form.cfg[2], c.revisit == 0 ? 1 : c.revisit);
        // One entry of kind 4 for each expected signal. Two wrong values must give exactly as many
        // samples as two signals in a row, and valid values as many as an empty list, so a missing
        // or an extra signal changes the length.
        std::vector<int> kinds(size_t(c.signals), 4);
        WavFile w = capture.heard();
        EXPECT_EQ(double(w.samples.size()), SoundCapture::samples_of(kinds));
        if (c.signals == 0) continue;
        std::vector<WavTone> tones = wav_find_tones(w.samples, w.rate);
        ASSERT_FALSE(tones.empty());
        EXPECT_NEAR(tones.front().frequency, c_of_octave_2, 0.02 * c_of_octave_2) << "the scale starts on c";
    }
}

TEST_F(SettingsFile, EditedValuesAreStoredAsTyped) {
    SettingsForm form = settings_form(4);
    // Field 1: "72", Enter; the form then waits on field 2 and the test ends it.
    headless_push_keys({Key{'7', 8}, Key{'2', 3}, keys::enter});
    // After Enter the form asks for a fourth key, and the exception from the empty key script is
    // the way out of the round. The form was passed by reference, so the text typed before that
    // can still be read.
    EXPECT_THROW(settings_form_round(form), HeadlessScriptExhausted);
    EXPECT_EQ(form.fields.values[1], "72");
    EXPECT_NE(headless_row(1).find("Oberer Randabstand"), std::string::npos) << "help of field 2 on row 1";
}

TEST_F(SettingsFile, TypedDriveLetterIsStoredInCapitals) {
    SettingsForm form = settings_form(4);
    // Starts the round on field 7, the backup drive, without stepping through the six fields
    // before it.
    form.cfg[2] = 7;
    headless_push_keys({Key{'b', 48}, keys::f10});
    EXPECT_FALSE(settings_form_round(form));
    EXPECT_EQ(settings.backup_drive, "B");
    EXPECT_EQ(read_file("GEDANKEN.DRK"), " \r\n \r\n \r\n \r\n \r\n \r\nB\r\n");
}

TEST_F(SettingsFile, SpacerFieldTakesJNAndYInCapitals) {
    struct Case {
        Key typed;
        std::string stored;
        int16_t blank_lines;
    };
    // The capital matters because the conversion takes "J" alone as yes: a lower-case j in the
    // text would give no spacer line. The x is refused, so the field stays empty and blank_lines
    // is 0.
    const std::vector<Case> cases = {
        {Key{'j', 36}, "J", 1}, {Key{'n', 49}, "N", 0}, {Key{'y', 44}, "Y", 0}, {Key{'x', 45}, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.typed.ascii)));
        // The round reads the file when it starts, so the "J" saved by the first pass would
        // otherwise be in the field before the next key is typed.
        std::filesystem::remove(home + "/GEDANKEN.DRK");
        SettingsForm form = settings_form(4);
        form.cfg[2] = 4;
        headless_push_keys({c.typed, keys::f10});
        EXPECT_FALSE(settings_form_round(form));
        EXPECT_EQ(form.fields.values[4], c.stored);
        EXPECT_EQ(settings.blank_lines, c.blank_lines);
    }
}

TEST_F(SettingsFile, AllFieldsEmptyDeletesTheFile) {
    write_file("GEDANKEN.DRK", "72\r\n");
    SettingsForm form = settings_form(4);
    form.cfg[5] = 3;  // edit the empty texts as they are
    headless_push_key(keys::f10);
    EXPECT_FALSE(settings_form_round(form));
    EXPECT_FALSE(file_exists("GEDANKEN.DRK"));
}

TEST_F(SettingsFile, SixthLineOfBlankFieldIsOneBlank) {
    // A form made with 3 works on the texts put into it below. The one made with 4 reads the file
    // first, unless cfg[5] is set to 3.
    SettingsForm form = settings_form(3);
    form.fields.values = texts_of({"72", "2", "8", "N", "27", "", "B", "Hans"});
    headless_push_key(keys::f10);
    EXPECT_FALSE(settings_form_round(form));
    EXPECT_EQ(read_file("GEDANKEN.DRK"), "72\r\n2\r\n8\r\nN\r\n27\r\n \r\nB\r\nHans\r\n");
    EXPECT_EQ(settings.backup_drive, "B");
}

}  // namespace

namespace {

// A save that fails is told. Changed settings bring the form back after the
// first failure and go to a rescue file named in the box after the second;
// settings left as they were are only told. The typed values hold for this
// session either way.
TEST_F(SettingsFile, AFailedSaveIsToldAndChangedSettingsAreRescued) {
    // failing_writes is how many writes fail before they work again, and the length of rounds is
    // how many times the form is run.
    struct Case {
        const char* name;
        int failing_writes;
        bool change;
        std::vector<bool> rounds;  // what each round gives: true, the form comes back
        bool rescued;
    };
    const Case cases[] = {
        {"room made after the first box", 1, true, {true, false}, false},
        {"failed twice", 2, true, {true, false}, true},
        {"nothing changed", 1, false, {false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("GEDANKEN.DRK", "72\r\n");
        // Removes the rescue files of earlier passes, since the listing below is expected to hold
        // those of this case alone.
        std::filesystem::remove_all(root + "/user/.local/state");
        dos_inject_write_fault(ENOSPC, c.failing_writes);
        SettingsForm form = settings_form(4);
        for (size_t r = 0; r < c.rounds.size(); ++r) {
            if (r == 0 && c.change) headless_push_keys({Key{'6', 7}, Key{'0', 11}});
            headless_push_key(keys::f10);
            // Esc is queued just for the rounds in which a write fails: the first in each case,
            // and the second when two writes fail. The check for no pending keys then shows that
            // the box came up when expected and took its key.
            if (r == 0 || c.failing_writes > 1) headless_push_key(keys::esc);  // the box
            EXPECT_EQ(settings_form_round(form), c.rounds[r]) << "round " << r;
            EXPECT_EQ(headless_pending(), 0u) << "round " << r;
        }
        dos_inject_write_fault(0);
        // The typed 60 is in force even in the case where both saves failed.
        EXPECT_EQ(settings.page_length, c.change ? 60 : 72);
        std::vector<std::string> rescues = listing(root + "/user/.local/state/gedan");
        ASSERT_EQ(rescues.size(), c.rescued ? 1u : 0u);
        if (c.rescued) {
            // rfind with position 0 tests for a prefix; the rest of the name is left open, so the
            // file is opened below by the name found in the listing.
            EXPECT_EQ(rescues[0].rfind("GEDANKEN.DRK-", 0), 0u) << rescues[0];
            std::ifstream in(root + "/user/.local/state/gedan/" + rescues[0], std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "60\r\n");
            EXPECT_EQ(read_file("GEDANKEN.DRK"), "72\r\n");
        } else {
            EXPECT_EQ(read_file("GEDANKEN.DRK"), c.change ? "60\r\n" : "72\r\n");
        }
    }
}

}  // namespace
