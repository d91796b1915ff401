// Every writer of the program under injected faults: a failure at the
// write, the sync or the rename of its file leaves the old file byte for
// byte, leaves no temporary file, and the user hears of it where the
// program tells of failed saves (the state files stay silent).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "backup/interpreter.h"
#include "base/errors.h"
#include "cards/sort.h"
#include "cards/store.h"
#include "editor/editor.h"
#include "frame/frame.h"
#include "frame/frame_fixture.h"
#include "memo/memo.h"
#include "notebook/files.h"
#include "platform/files/bulk_files.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "settings/form.h"

namespace {

constexpr Key kCtrlK{11, 37};

class SaveFaults : public FrameTest {
protected:
    void TearDown() override {
        replace_inject_fault(0, 0);
        dos_inject_write_fault(0);
        FrameTest::TearDown();
    }
    // Runs the writer; false when it stopped waiting for a key (in a box).
    static bool run(const std::function<void()>& writer) {
        try {
            writer();
            return true;
        } catch (const HeadlessScriptExhausted&) {
            return false;
        }
    }
    static void chapter_editor(const std::string& file) {
        std::vector<std::string> doc(18 * 15 + 1);
        OutputProfile p;
        p.notebook_mark = -1;
        run_page_editor(file, "1. Test", doc, 18, 15, 66, 2, 2, 0x19, 0x1F, 0x1B, p);
    }
    static std::string card_record(const std::string& date, const std::string& text) {
        Card c;
        c.date = date;
        c.text_lines[0] = text;
        std::string r(card_record_size, ' ');
        encode_card(c, r.data());
        return r;
    }
};

struct Writer {
    const char* name;
    const char* file;       // in the data directory
    std::string old_bytes;  // what it holds before
    bool told;              // a failure shows the " FEHLER " box
    std::function<void()> write;
    int nth = 1;  // the replacement of the writer that fails (one writer writes two files)
};

// Each step fails as it would on a real system.
struct StepFault {
    ReplaceStep step;
    int err;
    std::string message;  // shown in the box, CP437
    bool names_file;
};

TEST_F(SaveFaults, TheOldFileSurvivesAFailureAtEveryStepOfEveryWriter) {
    const std::string two_cards = card_record("02.01.1995", "b") + card_record("01.01.1994", "a");
    const std::vector<Writer> writers = {
        {"memo", "AT.NRT", "alt\r\n", true,
         [] {
             headless_push_key(Key{'A', letter_scan('A')});
             headless_type("neu ");
             headless_push_key(keys::esc);
             OutputProfile p = memo_profile(-1);
             memo_pad("C:\\AT.NRT", p);
         }},
        {"chapter", "AT.N1", "alt\r\n", true,
         [] {
             headless_type("neu ");
             headless_push_key(keys::esc);
             chapter_editor("C:\\AT.N1");
         }},
        {"block file", "PAX.ABL", "alter Block\r\n", true,
         [] {
             headless_type("Block");
             headless_push_keys({kCtrlK, Key{'w', letter_scan('W')}});
             chapter_editor("");
         }},
        {"chapter titles", "AT.N0", " 2\r\nAlt\r\n", false,
         [] {
             std::vector<std::string> titles(16);
             titles[1] = "Neu";
             EXPECT_NE(save_titles("C:\\AT", titles, 1), 0);
         }},
        {"settings", "GEDANKEN.DRK", "72\r\n", true,
         [] {
             SettingsForm form = settings_form(4);
             headless_push_keys({Key{'6', 7}, Key{'0', 11}, keys::f10});
             settings_form_round(form);
         }},
        {"state file GEDAN.PKS", "GEDAN.PKS", " \r\n-1\r\nalt\r\n", false, [] { save_state_files(); }},
        {"state file PAX.INI", "PAX.INI", "-1\r\n01-02-1994\r\n", false, [] { save_state_files(); }, 2},
        {"interpreter copy", "AT.N2", "alt\r\n", false,
         [this] {
             std::string drive = root + "/a";
             std::filesystem::create_directories(drive);
             put(drive + "/AT.N2", "neu vom Laufwerk A\r\n");
             setenv("GEDAN_DRIVE_A", drive.c_str(), 1);
             std::string output;
             EXPECT_NE(interpret_command("copy A:\\AT.N2 C:\\", output).error, 0);
         }},
        {"card sort", "GEDANKEN.TEL", two_cards, false,
         [] {
             RecordFile f;
             ASSERT_EQ(record_open("C:\\GEDANKEN.TEL", f), 0);
             EXPECT_NE(sort_card_file(f, "C:\\GEDANKEN.TEL", 2, nullptr), 0);
             record_close(f);
         }},
    };
    const std::vector<StepFault> faults = {
        {ReplaceStep::write, ENOSPC, "Die Diskette ist voll!", true},
        {ReplaceStep::sync, EIO, "Fehler bei Peripheriegerät!"_cp, false},
        {ReplaceStep::rename, EROFS, "Der Datenträger ist schreibgeschützt!"_cp, true},
    };
    for (const StepFault& f : faults) {
        for (const Writer& w : writers) {
            std::string what = std::string(w.name) + ", step " + std::to_string(int(f.step));
            for (const std::string& name : listing(home)) std::remove((home + "/" + name).c_str());
            write_file(w.file, w.old_bytes);
            replace_inject_fault_at(f.step, w.nth, f.err);
            bool ended = run(w.write);
            int hits = replace_step_count(f.step);
            replace_inject_fault(0, 0);
            std::string screen = headless_dump();
            close_everything_open();
            EXPECT_GE(hits, w.nth) << what << ": the writer never reached the step";
            EXPECT_EQ(read_file(w.file), w.old_bytes) << what;
            std::vector<std::string> left = listing(home);
            EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                    [](const std::string& n) { return is_replacement_temp_name(n); }),
                      0)
                << what;
            if (w.told) {
                EXPECT_FALSE(ended) << what << ": should wait in the error box";
                EXPECT_NE(screen.find(" FEHLER "), std::string::npos) << what << "\n" << screen;
                EXPECT_NE(screen.find(cp437::to_utf8(f.message)), std::string::npos) << what << "\n" << screen;
                if (f.names_file) {
                    EXPECT_NE(screen.find(std::string("C:\\") + w.file), std::string::npos) << what << "\n" << screen;
                }
            } else {
                EXPECT_EQ(screen.find(" FEHLER "), std::string::npos) << what << "\n" << screen;
            }
            flush_keyboard();
            headless_reset();
            toolkit_open();
        }
    }
}

// The card record is written in place: a failed write leaves the record
// as it was and is told in the box naming the card file.
TEST_F(SaveFaults, AFailedCardWriteKeepsTheRecord) {
    const std::string old_bytes = card_record("01.01.1994", "alt");
    write_file("GEDANKEN.TEL", old_bytes);
    CardStore store;
    open_card_store(store, "C:\\");
    store.card.text_lines[0] = "neu";
    dos_inject_write_fault(ENOSPC);
    EXPECT_FALSE(run([&] { write_card(store); }));
    dos_inject_write_fault(0);
    std::string screen = headless_dump();
    EXPECT_NE(screen.find("C:\\GEDANKEN.TEL"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Die Diskette ist voll!"), std::string::npos) << screen;
    EXPECT_EQ(read_file("GEDANKEN.TEL"), old_bytes);
}

}  // namespace

namespace {

// A record write cut at every length, as a full disk or a file-size limit
// cuts it: a new card leaves the file as long as it was, a changed card its
// old bytes, and either is told.
TEST_F(SaveFaults, ACutRecordWriteLeavesNoTornRecord) {
    const std::string two = card_record("01.01.1994", "eins") + card_record("02.01.1994", "zwei");
    for (int32_t card : {3, 2}) {
        for (int cut = 0; cut < card_record_size; ++cut) {
            SCOPED_TRACE("card " + std::to_string(card) + ", cut after " + std::to_string(cut));
            write_file("GEDANKEN.TEL", two);
            CardStore store;
            open_card_store(store, "C:\\");
            store.state.current_card = card;
            store.card = Card{};
            store.card.date = "03.01.1994";
            store.card.text_lines[0] = "neu";
            dos_inject_partial_write(ENOSPC, cut);
            headless_push_key(keys::esc);  // the error box
            write_card(store);
            dos_inject_write_fault(0);
            EXPECT_EQ(errors.last_error_code, 61);
            ASSERT_EQ(read_file("GEDANKEN.TEL"), two);
            abandon_card_store(store);
        }
    }
}

// The kernel's own cut: a file-size limit in the middle of the new record.
TEST_F(SaveFaults, ANewCardAtTheFileSizeLimitLeavesTheFileAsLong) {
    const std::string two = card_record("01.01.1994", "eins") + card_record("02.01.1994", "zwei");
    write_file("GEDANKEN.TEL", two);
    int result = with_file_size_limit(rlim_t(two.size() + 120), [&] {
        CardStore store;
        open_card_store(store, "C:\\");
        store.state.current_card = 3;
        store.card.date = "03.01.1994";
        store.card.text_lines[0] = "neu";
        headless_push_key(keys::esc);
        write_card(store);
        return errors.last_error_code == 0 ? 0 : 1;
    });
    EXPECT_EQ(result, 1) << "the write is told as failed";
    EXPECT_EQ(read_file("GEDANKEN.TEL"), two);
}

}  // namespace
