// Start-up, the state files, the main loop and the end, driven on the
// headless backend through run_program. A run ends either normally (Quit,
// Esc, memo-only mode) or when the program waits for a key the script does
// not have; the screen and the state are then checked where it waits.
// Every bar key empties the keyboard buffer, so each phase gives one key.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "frame/frame_fixture.h"
#include "frame/screen_setup.h"
#include "platform/files/data_dir.h"
#include "platform/text/cp437.h"
#include "print/profile.h"
#include "ui/menubar.h"

namespace {

const std::string kPaxIni = " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";
const std::string kPks = " \r\n-1\r\n";

class Start : public FrameTest {
protected:
    // run_program with a command line; the result, or -1 when it stopped
    // waiting for a key.
    int run(std::vector<std::string> args = {}) {
        args.insert(args.begin(), "gedan");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        try {
            return run_program(int(argv.size()), argv.data());
        } catch (const HeadlessScriptExhausted&) {
            return -1;
        }
    }
    // One more pass of the main loop; false when it stopped waiting for a key.
    bool pass() {
        try {
            main_loop_pass();
            return true;
        } catch (const HeadlessScriptExhausted&) {
            return false;
        }
    }
    // Columns of bar item i on the screen (the bar starts in column 4).
    static std::pair<int, int> bar_item_cols(int i) {
        int width = 74;
        MenuBarLayout layout = menu_bar_layout(main_loop.main_menu_items, width);
        return {3 + layout.first[size_t(i)], 3 + layout.last[size_t(i)]};
    }
    void write_state(const std::string& pax) { write_file("PAX.INI", pax); }
};

struct PaxCase {
    std::string name;
    bool present;
    std::string content;
    bool mono, sound, first_run;
};

TEST_F(Start, ReadsPaxIni) {
    const std::vector<PaxCase> cases = {
        {"missing", false, "", false, false, true},
        {"empty", true, "", false, false, true},
        {"colour, silent", true, " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n", false, false, false},
        {"monochrome, sound", true, "-1\r\n12-24-2026\r\n-1\r\n", true, true, false},
        {"non-numeric lines", true, "abc\r\n12-24-2026\r\nxyz\r\n", false, false, false},
        {"any number but 0 is monochrome", true, " 5\r\n01-02-1994\r\n", true, false, false},
        {"sound only on at -1", true, " 0\r\n01-02-1994\r\n 1\r\n", false, false, false},
        {"no date is a first run", true, "-1\r\n \r\n-1\r\n", true, true, true},
        {"lone line ends", true, "-1\n12-24-2026\n-1", true, true, false},
        {"binary rubbish", true, std::string("\0\xff\x1a-1\r\n", 6), false, false, true},
    };
    for (const PaxCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(home + "/PAX.INI");
        if (c.present) write_state(c.content);
        program.mono_display = !c.mono;
        program.sound_enabled = !c.sound;
        main_loop.first_run = !c.first_run;
        load_state_files();
        EXPECT_EQ(program.mono_display, c.mono);
        EXPECT_EQ(program.sound_enabled, c.sound);
        EXPECT_EQ(main_loop.first_run, c.first_run);
    }
}

// NO_COLOR shows the monochrome set for the run; the stored answer stays
// as it was given.
TEST_F(Start, NoColorShowsMonochromeAndKeepsTheStoredAnswer) {
    write_state(" 0\r\n12-24-2026\r\n 0\r\n");
    for (const char* value : {"1", ""}) {
        SCOPED_TRACE(std::string("NO_COLOR=") + value);
        setenv("NO_COLOR", value, 1);
        load_state_files();
        unsetenv("NO_COLOR");
        EXPECT_EQ(program.mono_display, *value != '\0');
        EXPECT_FALSE(program.mono_answer);
        save_state_files();
        EXPECT_EQ(read_file("PAX.INI").substr(0, 4), " 0\r\n");
    }
}

TEST_F(Start, WritesStateFilesExactly) {
    struct Case {
        bool mono, sound;
        std::string pax;
    };
    const std::vector<Case> cases = {
        {false, false, kPaxIni},
        {true, true, "-1\r\n12-24-2026\r\n-1\r\nC:\\GEDAN.EXE\r\n"},
    };
    for (const Case& c : cases) {
        program.mono_answer = c.mono;
        program.mono_display = true;  // what is shown is not what is stored
        program.sound_enabled = c.sound;
        main_loop.first_run = true;
        save_state_files();
        EXPECT_EQ(read_file("PAX.INI"), c.pax);
        EXPECT_EQ(read_file("GEDAN.PKS"), kPks);
        EXPECT_FALSE(main_loop.first_run);
    }
}

TEST(CommandLine, AnyMSelectsTheMemo) {
    struct Case {
        std::vector<std::string> args;
        bool memo;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"/m"}, true},
        {{"memo"}, true},
        {{"M"}, true},
        {{"-x", "Hammer"}, true},
        {{"/x"}, false},
        {{"--help"}, false},
        {{"--version"}, false},
        {{""}, false},
        {{"--suche", "Mama"}, false},
        {{"--suche=Mama"}, false},
        {{"--suche", "x", "m"}, true},
        {{"--mm"}, false},
        {{"--import-karten", "memo.txt"}, false},
        {{"--export", "md", "memo.md"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(memo_only_requested(c.args), c.memo) << line;
    }
}

TEST_F(Start, ProfilesOfMemoAndNotebook) {
    settings.page_length = 72;
    settings.top_margin = 2;
    settings.blank_lines = 1;
    settings.left_margin = 8;
    settings.start_codes = "27 64";
    settings.end_codes = "12";
    // The numbers of a profile: notebook mark, page length, top margin, blank
    // lines, left margin, frame style, memo mode, memo start-up.
    using Numbers = std::array<int16_t, 8>;
    auto numbers_of = [](const OutputProfile& p) {
        return Numbers{p.notebook_mark, p.page_length, p.top_margin, p.blank_lines,
                       p.left_margin,   p.frame_style, p.memo_mode,  p.memo_start_up};
    };
    struct Case {
        std::string name;
        OutputProfile p;
        Numbers numbers;
        std::string title;
    };
    const std::vector<Case> cases = {
        {"memo at start", memo_profile(0), {0, 72, 2, 1, 8, 2, 0, -1}, "Memo"},
        {"memo from the menu", memo_profile(-1), {0, 72, 2, 1, 8, 2, -1, 0}, "Memo"},
        {"notebook", notebook_profile(), {-1, 72, 2, 0, 8, 0, 0, 0}, "Notizbuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers_of(c.p), c.numbers);
        EXPECT_EQ(c.p.module_title, c.title);
        EXPECT_EQ(c.p.start_codes, "27 64");
        EXPECT_EQ(c.p.end_codes, "12");
        EXPECT_EQ(c.p.footer, c.title);
        // The card view's own values stay 0 for every other module.
        EXPECT_EQ(c.p.view_row + c.p.view_col + c.p.view_scheme + c.p.view_style, 0);
    }
}

TEST_F(Start, HelpAndVersionTouchNothing) {
    for (const char* arg : {"--help", "--version"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(run({arg}), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("gedan"), std::string::npos) << arg;
        EXPECT_FALSE(file_exists("PAX.INI"));
    }
    testing::internal::CaptureStdout();
    run({"--help"});
    std::string usage = testing::internal::GetCapturedStdout();
    for (const char* word : {"GEDAN_HOME", "GEDAN_DRIVE_A", "GEDAN_PRINTER", "GEDAN_SOUND", "/m"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

// A second program on the same data directory, or one that cannot be
// used, ends the start with status 1 and a German reason, before a file is
// touched; a start that goes ahead sweeps what an interrupted save left.
TEST_F(Start, TheDataDirectoryIsCheckedLockedAndSweptAtStart) {
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t holder = fork();
    if (holder == 0) {
        data_dir_unlock();
        char c = data_dir_lock() == DataDirLock::taken ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = write(ready[1], &c, 1);
        n = read(done[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(run({"/m"}), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("gedan: Das Datenverzeichnis " + home + " wird schon von einem anderen gedan benutzt."),
              std::string::npos)
        << said;
    ASSERT_EQ(write(done[1], "x", 1), 1);
    waitpid(holder, nullptr, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);

    write_file(".gedan-Ab12Cd", "left by a save that was cut short");
    write_file("PAX.INI", kPaxIni);
    EXPECT_EQ(run(), -1);  // started: waits in the card view
    EXPECT_FALSE(file_exists(".gedan-Ab12Cd"));

    write_file("a-file", "x");
    setenv("GEDAN_HOME", (home + "/a-file").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ist kein Verzeichnis."), std::string::npos) << said;
    setenv("GEDAN_HOME", home.c_str(), 1);
}

// No PAX.INI: the desktop in the monochrome set under the display question.
TEST_F(Start, FirstStartAsksForTheDisplay) {
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(screen_has(" Bildschirm "));
    EXPECT_EQ(attr_at(1, 1), 0x70);
    EXPECT_EQ(attr_at(3, 40), 0x07);
    EXPECT_NE(headless_row(3).find("DENKWERKZEUG"), std::string::npos);
}

// After F the desktop comes again in colour, the memo (empty) shows nothing
// and the card file has its automatic turn, chosen on the bar.
TEST_F(Start, FirstStartThenColourDesktopAndBar) {
    headless_push_key(Key{'F', 33});
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(screen_has("Zettel nach Datum neu sortieren")) << "the card view waits";
    EXPECT_FALSE(program.mono_display);
    EXPECT_FALSE(screen_has(" Bildschirm "));
    EXPECT_EQ(attr_at(1, 1), 0x7B);
    EXPECT_EQ(attr_at(3, 40), 0x17);
    EXPECT_NE(headless_row(23).find("Gedankenbox"), std::string::npos);
    EXPECT_NE(headless_row(23).find("Quit"), std::string::npos);
    EXPECT_TRUE(main_loop.first_menu_pass);
    EXPECT_EQ(main_loop.main_menu_index, 1);
    auto [first, last] = bar_item_cols(1);
    EXPECT_EQ(attr_at(23, first), 0x4F) << "Gedankenbox is the chosen item";
    EXPECT_EQ(attr_at(23, last + 2), 0x1F);
    EXPECT_EQ(row_text(25, 34, 14), "► F1 = Hilfe ◄"_cp);
    EXPECT_FALSE(file_exists("PAX.INI")) << "state is written at the end only";
}

// The first pass chooses the card file without reading a key: the first
// Esc leaves the card view, the second is left for the bar's next pass.
TEST_F(Start, FirstPassOpensTheCardFileWithoutAKey) {
    init_program_state();
    program.pause_unit = 0;
    set_desktop_attrs();
    headless_push_keys({keys::esc, keys::esc});
    EXPECT_TRUE(main_loop_pass());
    EXPECT_EQ(main_loop.menu_result, "Gedankenbox");
    EXPECT_EQ(main_loop.main_menu_index, 1);
    EXPECT_EQ(headless_pending(), 1u);
    EXPECT_FALSE(file_exists("PAX.INI"));
    EXPECT_FALSE(main_loop_pass()) << "Esc on the next pass ends the program";
}

TEST_F(Start, EscOnTheBarEndsAndWritesTheStateFiles) {
    write_state("-1\r\n01-01-1990\r\n \r\n");
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(keys::esc);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file("PAX.INI"), "-1\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n");
    EXPECT_EQ(read_file("GEDAN.PKS"), kPks);
    EXPECT_EQ(headless_row(1), std::string(80, ' ')) << "the screen found at start is back";
    EXPECT_EQ(headless_row(23), std::string(80, ' '));
}

TEST_F(Start, QuitByHotKeyEndsLikeEsc) {
    write_state(kPaxIni);
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(Key{'q', 16});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_file("PAX.INI"), kPaxIni);
}

// A bar interrupted while it waits does not write its index back, so the
// bar is moved by choosing an item whose module returns at once.
TEST_F(Start, F1ShowsHelpAndTheBarKeepsItsItem) {
    write_state(kPaxIni);
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(Key{'D', 32});
    ASSERT_EQ(run(), -1);
    EXPECT_EQ(main_loop.main_menu_index, 4);

    headless_push_key(keys::f1);
    ASSERT_FALSE(pass());
    EXPECT_EQ(main_loop.main_menu_index, -4);
    std::vector<std::string> help = help_topic_lines(program.help_file, "Hauptmenü"_cp);
    ASSERT_FALSE(help.empty());
    EXPECT_TRUE(screen_has(help[0].substr(0, 30))) << headless_dump();

    while (window_depth() > 0) close_window();
    ASSERT_FALSE(pass());
    auto [first, last] = bar_item_cols(4);
    EXPECT_EQ(row_text(23, first, size_t(last - first + 1)), "Datensicherung");
    EXPECT_EQ(attr_at(23, first), 0x0E) << "Datensicherung is still the current item";
}

// "Einstellungen": the form, the display question again, and the desktop
// drawn anew with the owner's name in the title line.
TEST_F(Start, SettingsShowTheNewOwnerNameAtOnce) {
    write_state(kPaxIni);
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(Key{'E', 18});
    for (int i = 0; i < 7; ++i) headless_push_key(keys::enter);
    headless_type("Hans M\x81ller");
    headless_push_keys({keys::f10, Key{'F', 33}});
    ASSERT_EQ(run(), -1);
    EXPECT_EQ(settings.owner_name, "Hans M\x81ller");
    EXPECT_EQ(read_file("GEDANKEN.DRK"), " \r\n \r\n \r\n \r\n \r\n \r\n \r\nHans M\x81ller\r\n");
    EXPECT_NE(headless_row(3).find("Hans M\x81ller"), std::string::npos) << headless_dump();
    EXPECT_FALSE(screen_has("Oberer Rand")) << "the form is closed";
    EXPECT_FALSE(screen_has(" Bildschirm "));
    EXPECT_NE(headless_row(23).find("Einstellungen"), std::string::npos) << "the bar waits again";
}

TEST_F(Start, SettingsAlwaysAskForTheDisplayAgain) {
    write_state(kPaxIni);
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_keys({Key{'E', 18}, keys::f10, Key{'M', 50}});
    ASSERT_EQ(run(), -1);
    EXPECT_TRUE(program.mono_display);
    EXPECT_EQ(attr_at(1, 1), 0x70) << "the desktop is drawn in the chosen set";
}

// With sound off the first Ctrl+S clicks silently, then switches sound on
// with a motif; the second one clicks aloud and switches off with a click.
TEST_F(Start, CtrlSSwitchesSoundOnAndOff) {
    write_state(kPaxIni);
    SoundCapture capture(root + "/bar.wav");
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(Key{19, 31});
    ASSERT_EQ(run(), -1);
    EXPECT_TRUE(program.sound_enabled);
    headless_push_key(Key{19, 31});
    ASSERT_FALSE(pass());
    EXPECT_FALSE(program.sound_enabled);

    WavFile w = capture.heard();
    EXPECT_EQ(double(w.samples.size()), SoundCapture::samples_of({2, 1, 1}));
    std::vector<WavTone> tones = wav_find_tones(w.samples, w.rate);
    ASSERT_GE(tones.size(), 3u);
    const double motif_first = SoundCapture::events_of(2).front().frequency;
    const double click = SoundCapture::events_of(1).front().frequency;
    EXPECT_NEAR(tones.front().frequency, motif_first, 0.02 * motif_first);
    int clicks = 0;
    for (const WavTone& t : tones) clicks += std::fabs(t.frequency - click) < 0.02 * click;
    EXPECT_EQ(clicks, 2);
    EXPECT_NEAR(tones.back().frequency, click, 0.02 * click);
}

TEST_F(Start, MemoOnlyModeWritesNoState) {
    struct Case {
        std::string arg;
    };
    for (const Case& c : std::vector<Case>{{"/m"}, {"memo"}, {"/M"}}) {
        SCOPED_TRACE(c.arg);
        write_state("-1\r\n01-01-1990\r\n");
        headless_reset();
        EXPECT_EQ(run({c.arg}), 0);
        EXPECT_EQ(read_file("PAX.INI"), "-1\r\n01-01-1990\r\n");
        EXPECT_FALSE(file_exists("GEDAN.PKS"));
        EXPECT_EQ(headless_row(1), std::string(80, ' ')) << "no desktop was drawn";
    }
}

TEST_F(Start, MemoWithTextIsShownAtStart) {
    write_state(kPaxIni);
    write_file("AT.NRT", "Zahnarzt anrufen\r\n");
    ASSERT_EQ(run(), -1);
    EXPECT_TRUE(screen_has(" Memo "));
    EXPECT_TRUE(screen_has("Zahnarzt anrufen"));
    EXPECT_FALSE(main_loop.first_menu_pass) << "the main loop comes after the memo";
}

TEST_F(Start, MemoOnlyModeShowsTheMemoAndEndsWhenItIsLeft) {
    write_state(kPaxIni);
    write_file("AT.NRT", "Zahnarzt anrufen\r\n");
    headless_push_key(keys::esc);
    EXPECT_EQ(run({"/m"}), 0);
    EXPECT_EQ(read_file("PAX.INI"), kPaxIni);
    EXPECT_FALSE(file_exists("GEDAN.PKS"));
    EXPECT_EQ(headless_row(3), std::string(80, ' ')) << "the screen found at start is back";
}

TEST_F(Start, MemoOnlyFirstStartStillAsksForTheDisplay) {
    headless_push_key(Key{'M', 50});
    EXPECT_EQ(run({"/m"}), 0);
    EXPECT_FALSE(file_exists("PAX.INI"));
    EXPECT_TRUE(program.mono_display);
}

TEST_F(Start, PaxQuestion) {
    write_state(kPaxIni);
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(Key{'P', 25});
    ASSERT_EQ(run(), -1);
    EXPECT_TRUE(screen_has(" ESCAPE = Abbruch "));
    EXPECT_TRUE(screen_has("Externe Programme starten"));
}

TEST_F(Start, PaxStepSavesStateOnlyWhenChosen) {
    struct Case {
        std::string name;
        Key key;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"x starts the launcher", Key{'x', 45}, true},
        {"Enter on the entry", keys::enter, true},
        {"Esc goes back", keys::esc, false},
        {"Left goes back", keys::left, false},
    };
    program.program_path = "C:\\GEDAN.EXE";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(home + "/PAX.INI");
        headless_push_key(c.key);
        if (c.saved) headless_push_key(keys::esc);  // out of the launcher's list
        run_pax_step();
        EXPECT_EQ(file_exists("PAX.INI"), c.saved);
        EXPECT_EQ(menu_depth(), 0);
    }
}

TEST_F(Start, F2InThePaxQuestionGoesOnToTheBar) {
    headless_push_key(keys::f2);
    run_pax_step();
    EXPECT_FALSE(file_exists("PAX.INI"));
    ASSERT_TRUE(key_waiting());
    EXPECT_EQ(read_key().ascii, '<') << "the bar reads a typed < as F2";
}

TEST_F(Start, MemoFromTheMenu) {
    write_state(kPaxIni);
    headless_push_key(keys::esc);  // leaves the card view the first pass opens
    headless_push_key(Key{'m', 50});
    ASSERT_EQ(run(), -1);
    EXPECT_EQ(main_loop.main_menu_index, 2);
    EXPECT_EQ(main_loop.menu_result, "Memo");
    EXPECT_TRUE(screen_has(" Memo aendern ")) << "an empty memo opens the editor at once";
}

}  // namespace
