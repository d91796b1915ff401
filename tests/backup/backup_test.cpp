// The backup menu: its checks before copying, the backup with the listing
// under its box, the restore behind its two questions, and restores that
// fail in front of the user instead of behind the saved screen.
#include <sys/stat.h>

#include <cerrno>

#include "backup/backup.h"
#include "frame/frame_fixture.h"
#include "platform/files/bulk_files.h"
#include "platform/text/cp437.h"

namespace {

TEST(BackupCheck, SizesAndFreeSpaceDecide) {
    struct Case {
        const char* what;
        int64_t card, old_copy, free;
        bool possible;
    };
    const std::vector<Case> cases = {
        {"5000 + 1000 - 2048 >= 3000", 3000, 5000, 1000, true},
        {"4000 - 2048 < 3000", 3000, 0, 4000, false},
        {"exactly enough", 3000, 0, 5048, true},
        {"one byte short", 3000, 0, 5047, false},
        {"no card file", 0, 5000, 1000000, false},
        {"drive not ready", 3000, 0, -1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(backup_possible(c.card, c.old_copy, c.free), c.possible) << c.what;

    const std::vector<Case> restores = {
        {"a copy of exactly 100 bytes", 0, 100, 5000, false},
        {"101 bytes", 0, 101, 5000, true},
        {"1023 bytes free", 0, 5000, 1023, false},
        {"1024 bytes free", 0, 5000, 1024, true},
        {"drive not ready", 0, 5000, -1, false},
    };
    for (const Case& c : restores) EXPECT_EQ(restore_possible(c.old_copy, c.free), c.possible) << c.what;
}

TEST(BackupCheck, RestoreTargetDropsTheBackslashBelowTheRoot) {
    EXPECT_EQ(restore_target("C:\\"), "C:\\");
    EXPECT_EQ(restore_target("C:\\TOOLS\\"), "C:\\TOOLS");
    EXPECT_EQ(restore_target("C:\\TOOLS\\GEDAN\\"), "C:\\TOOLS\\GEDAN");
}

TEST(BackupCheck, MenuNamesTheDriveAndTheDataDirectory) {
    EXPECT_EQ(backup_menu_items("B", "C:\\TOOLS\\"),
              "<Q >Quit<S >Gedankenbox und Notizbuch nach Laufwerk B:\\ sichern"
              "<z >Von Laufwerk B:\\ zurück nach C:\\TOOLS\\"
              "<- ><zx>      ► ► ►  Vorher Diskette einlegen!  ◄ ◄ ◄"_cp);
    std::string long_dir = "C:\\" + std::string(60, 'D') + "\\";
    EXPECT_NE(backup_menu_items("A", long_dir).find("nach " + long_dir.substr(0, 41) + "<- >"), std::string::npos);
}

class BackupMenu : public FrameTest {
protected:
    std::string drive_;  // host directory of A:

    void SetUp() override {
        FrameTest::SetUp();
        drive_ = root + "/stick";
        std::filesystem::create_directories(drive_);
        setenv("GEDAN_DRIVE_A", drive_.c_str(), 1);
        dos_init();
        settings.backup_drive = "A";
    }
    void TearDown() override {
        unsetenv("GEDAN_DRIVE_A");
        FrameTest::TearDown();
    }
    void put_on_drive(const std::string& name, const std::string& bytes) const {
        std::ofstream(drive_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string on_drive(const std::string& name) const {
        std::ifstream in(drive_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void put_data_files() {
        write_file("GEDANKEN.TEL", std::string(452, 'k'));
        write_file("AT.NRT", "memo\r\n");
        write_file("AT.N0", " 1\r\nTitel\r\n");
        write_file("AT.N15", "Kapitel F\r\n");
    }
    // Runs the menu until it waits for a key the script does not have; the
    // screen is then as the user sees it at that moment.
    void run_until_waiting() { EXPECT_THROW(run_backup_menu(), HeadlessScriptExhausted); }
};

TEST_F(BackupMenu, BackupCopiesEveryDataFileAndShowsTheListingUnderItsBox) {
    put_data_files();
    write_file("NOTIZ.TXT", "not a data file");
    headless_push_key(Key{'S', 31});
    run_until_waiting();
    EXPECT_TRUE(screen_has("DIRECTORY")) << headless_dump();
    EXPECT_TRUE(screen_has("Bitte überprüfen!"_cp)) << headless_dump();
    EXPECT_TRUE(screen_has(" Verzeichnis von A:\\")) << headless_dump();
    EXPECT_TRUE(screen_has("GEDANKEN TEL            452")) << headless_dump();
    EXPECT_TRUE(screen_has("        4 Datei(en)")) << headless_dump();
    for (const char* name : {"GEDANKEN.TEL", "AT.NRT", "AT.N0", "AT.N15"}) EXPECT_EQ(on_drive(name), read_file(name));
    EXPECT_FALSE(std::filesystem::exists(drive_ + "/NOTIZ.TXT"));
}

TEST_F(BackupMenu, BackupPutsTheScreenBackAndLeaves) {
    put_data_files();
    fill_area(1, 1, 25, 80, char(176), 0x17);
    std::string before = save_screen(1, 1, 25, 80);
    headless_push_keys({Key{'S', 31}, keys::enter});
    run_backup_menu();
    EXPECT_EQ(save_screen(1, 1, 25, 80), before);
    EXPECT_EQ(menu_depth(), 0);
    EXPECT_EQ(on_drive("GEDANKEN.TEL"), read_file("GEDANKEN.TEL"));
}

TEST_F(BackupMenu, NothingToCopyOrNoRoomGivesTheNoticeAndTheMenuAgain) {
    struct Case {
        const char* what;
        int64_t free;
        bool card_file;
        const char* notice;
    };
    const std::vector<Case> cases = {
        {"no card file", 1 << 20, false, "Kopieren nicht möglich!"},
        {"no room", 4000, true, "Kopieren nicht möglich!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(home + "/GEDANKEN.TEL");
        if (c.card_file) write_file("GEDANKEN.TEL", std::string(3000, 'k'));
        dos_inject_disk_free('A', c.free);
        headless_push_key(Key{'S', 31});
        run_until_waiting();
        EXPECT_TRUE(screen_has(cp437::from_utf8(c.notice))) << headless_dump();
        close_everything_open();
        clear_colour_schemes();
        headless_push_keys({Key{'S', 31}, keys::enter, keys::esc});
        run_backup_menu();  // the notice, the menu again, Esc
        EXPECT_EQ(headless_pending(), 0u);
        EXPECT_EQ(menu_depth(), 0);
        EXPECT_FALSE(std::filesystem::exists(drive_ + "/GEDANKEN.TEL"));
    }
}

// The cause under "Kopieren nicht möglich!": the drive's directory named,
// no right to write there, nothing to copy, no room for the card file.
TEST_F(BackupMenu, ARefusedBackupSaysWhy) {
    const std::string gone = root + "/kein-stick";
    struct Case {
        const char* what;
        std::string drive_dir;
        int64_t card, free;
        bool other_files;
        std::string cause;
    };
    const std::vector<Case> cases = {
        {"no drive directory", gone, 3000, -1, true, "Das Verzeichnis von A: gibt es nicht:≡" + gone},
        {"nothing to copy", drive_, 0, 1 << 20, false, "Es gibt noch nichts zu sichern."},
        {"no room", drive_, 3000, 4000, true, "Auf A: ist nicht genug Platz (4000 Bytes frei)."},
        {"an empty card file beside memo and chapters", drive_, 0, 1 << 20, true, ""},
        {"room", drive_, 3000, 1 << 20, true, ""},
    };
    for (const Case& c : cases) {
        setenv("GEDAN_DRIVE_A", c.drive_dir.c_str(), 1);
        EXPECT_EQ(cp437::to_utf8(backup_refusal("A", c.card, c.other_files, 0, c.free)), c.cause) << c.what;
    }
    setenv("GEDAN_DRIVE_A", drive_.c_str(), 1);
    chmod(drive_.c_str(), 0500);
    const std::string expected = "Kein Schreibrecht für A: (" + drive_ + ").";
    EXPECT_EQ(as_ordinary_user([&] { return cp437::to_utf8(backup_refusal("A", 3000, true, 0, 1 << 20)) == expected; }),
              1);
    chmod(drive_.c_str(), 0700);
}

// A new user's memo and chapters are saved though no card is written yet;
// the box says that the card file was not, and the old copy stays.
TEST_F(BackupMenu, AnEmptyCardFileLeavesMemoAndChaptersNotUnsaved) {
    put_data_files();
    write_file("GEDANKEN.TEL", "");
    put_on_drive("GEDANKEN.TEL", std::string(452, 'a'));
    headless_push_key(Key{'S', 31});
    run_until_waiting();
    EXPECT_TRUE(screen_has("Die Kartei GEDANKEN.TEL ist leer und wurde nicht gesichert;"_cp)) << headless_dump();
    for (const char* name : {"AT.NRT", "AT.N0", "AT.N15"}) EXPECT_EQ(on_drive(name), read_file(name)) << name;
    EXPECT_EQ(on_drive("GEDANKEN.TEL"), std::string(452, 'a'));
}

// Without its directory the drive is named in the box, and nothing is copied.
TEST_F(BackupMenu, AMissingDriveDirectoryIsNamed) {
    put_data_files();
    const std::string gone = root + "/kein-stick";
    setenv("GEDAN_DRIVE_A", gone.c_str(), 1);
    headless_push_key(Key{'S', 31});
    run_until_waiting();
    EXPECT_TRUE(screen_has("Kopieren nicht möglich!"_cp)) << headless_dump();
    EXPECT_TRUE(screen_has(cp437::from_utf8(gone))) << headless_dump();
    EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(BackupMenu, F1ShowsTheHelpAndTheMenuComesBack) {
    headless_push_keys({keys::f1, keys::esc, keys::esc});
    run_backup_menu();
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(menu_depth(), 0);
    EXPECT_FALSE(help_topic_lines(program.help_file, "Datensicherung").empty());
}

TEST_F(BackupMenu, RestoreCopiesBackOnlyAfterBothQuestions) {
    put_data_files();
    put_on_drive("GEDANKEN.TEL", std::string(500, 'b'));
    put_on_drive("AT.N15", "gesichert\r\n");
    put_on_drive("at.n3", "drei\r\n");

    // "Nein" (and Esc) copy nothing.
    for (Key answer : {Key{'N', 49}, keys::esc}) {
        headless_push_keys({Key{'z', 44}, keys::enter, answer});
        run_backup_menu();
        EXPECT_EQ(read_file("GEDANKEN.TEL"), std::string(452, 'k'));
        EXPECT_EQ(headless_pending(), 0u);
    }

    headless_push_keys({Key{'z', 44}, keys::enter, Key{'u', 22}});
    run_backup_menu();
    EXPECT_EQ(read_file("GEDANKEN.TEL"), std::string(500, 'b'));
    EXPECT_EQ(read_file("AT.N15"), "gesichert\r\n");
    EXPECT_EQ(read_file("at.n3"), "drei\r\n");
    EXPECT_EQ(read_file("AT.NRT"), "memo\r\n") << "what the drive does not have stays";
    EXPECT_EQ(menu_depth(), 0);
}

TEST_F(BackupMenu, RestoreOfATinyCopyIsRefused) {
    put_data_files();
    put_on_drive("GEDANKEN.TEL", std::string(100, 'b'));
    headless_push_key(Key{'z', 44});
    run_until_waiting();
    EXPECT_TRUE(screen_has("Restaurieren nicht möglich!"_cp)) << headless_dump();
    EXPECT_EQ(read_file("GEDANKEN.TEL"), std::string(452, 'k'));
}

// A card file without memo or chapters: the AT.N?? copy finds nothing, which
// loses nothing, so neither way shows a failure box that waits for a key.
TEST_F(BackupMenu, CopiesThatFindNoMemoOrChapterAreNoFailure) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        bool copy_on_drive;  // a backup of the card file alone is there to restore
    };
    const std::vector<Case> cases = {
        {"backup", {Key{'S', 31}, keys::enter}, false},
        {"restore", {Key{'z', 44}, keys::enter, Key{'u', 22}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(drive_);
        std::filesystem::create_directories(drive_);
        write_file("GEDANKEN.TEL", std::string(452, 'k'));
        if (c.copy_on_drive) put_on_drive("GEDANKEN.TEL", std::string(500, 'b'));
        headless_push_keys(c.keys);
        EXPECT_NO_THROW(run_backup_menu()) << headless_dump();
        EXPECT_EQ(headless_pending(), 0u);
        EXPECT_EQ(menu_depth(), 0);
        EXPECT_EQ(on_drive("GEDANKEN.TEL"), read_file("GEDANKEN.TEL"));
        close_everything_open();
        clear_colour_schemes();
    }
}

// A restore copy that fails is shown under a box until a key, and the
// original stays whole.
TEST_F(BackupMenu, FailedRestoreStaysVisibleUnderABox) {
    put_data_files();
    put_on_drive("GEDANKEN.TEL", std::string(500, 'b'));
    // A directory where a chapter file should go cannot be replaced.
    std::filesystem::remove(home + "/AT.N15");
    std::filesystem::create_directories(home + "/AT.N15");
    put_on_drive("AT.N15", "gesichert\r\n");
    headless_push_keys({Key{'z', 44}, keys::enter, Key{'u', 22}});
    run_until_waiting();
    EXPECT_TRUE(screen_has(" Achtung! ")) << headless_dump();
    EXPECT_TRUE(screen_has("Restaurieren fehlgeschlagen!")) << headless_dump();
    EXPECT_TRUE(screen_has("C:\\AT.N15")) << headless_dump();
    EXPECT_TRUE(screen_has("Der Zugriff ist gesperrt!")) << headless_dump();
    EXPECT_TRUE(screen_has("A:\\AT.N15")) << "the interpreter's output stays under the box\n" << headless_dump();
    EXPECT_EQ(read_file("GEDANKEN.TEL"), std::string(500, 'b'));
}

}  // namespace

namespace {

// A failure at any file of a backup: when the whole set fits beside the old
// one, the old set stays as it was, every file of it; when it does not,
// each copy command stops at its failure, as a DOS copy does. No temporary file is left on the drive either way.
TEST_F(BackupMenu, AFailureAtAnyFileLeavesNoMixedSetWhenTheSetFits) {
    const std::vector<std::string> names = {"GEDANKEN.TEL", "AT.N0", "AT.N15", "AT.NRT"};  // in copying order
    for (bool fits : {true, false}) {
        for (int nth = 1; nth <= int(names.size()); ++nth) {
            SCOPED_TRACE(std::string(fits ? "set fits" : "file by file") + ", failure at file " + std::to_string(nth));
            put_data_files();
            for (const std::string& n : names) put_on_drive(n, "alt " + n + "\r\n");
            // The check passes either way; only the set beside the old one needs more.
            dos_inject_disk_free('A', fits ? int64_t(1) << 20 : 3000);
            replace_inject_fault_at(ReplaceStep::write, nth, ENOSPC);
            headless_push_key(Key{'S', 31});
            run_until_waiting();
            replace_inject_fault(0, 0);
            EXPECT_TRUE(screen_has("Sicherung fehlgeschlagen!")) << headless_dump();
            for (int i = 1; i <= int(names.size()); ++i) {
                const std::string& n = names[size_t(i - 1)];
                // File by file, the failed copy stops its own command only.
                bool renewed = !fits && (i < nth || (nth == 1 && i > 1));
                EXPECT_EQ(on_drive(n), renewed ? read_file(n) : "alt " + n + "\r\n") << n;
            }
            for (const auto& e : std::filesystem::directory_iterator(drive_))
                EXPECT_FALSE(is_replacement_temp_name(e.path().filename().string())) << e.path();
            close_everything_open();
            clear_colour_schemes();
            flush_keyboard();
        }
    }
    // Without a failure the whole set is the new one.
    put_data_files();
    dos_inject_disk_free('A', int64_t(1) << 20);
    headless_push_keys({Key{'S', 31}, keys::enter});
    run_backup_menu();
    for (const std::string& n : names) EXPECT_EQ(on_drive(n), read_file(n)) << n;
}

}  // namespace
