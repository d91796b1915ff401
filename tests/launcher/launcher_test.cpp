// The launcher: which lines of PAX.PRG are offered, the menu and its keys,
// a start that fails, and the hand-over itself (in a child process, which
// the started program replaces).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/frame_fixture.h"
#include "launcher/launcher.h"
#include "platform/process/process.h"
#include "platform/text/cp437.h"

namespace {

// Runs the launcher on a scratch data directory: a test writes PAX.PRG and some NAME.EXE files,
// then either reads the list back or scripts keys for run_launcher. The list tests compare the
// descriptions and names that are offered. The menu tests check that the scripted keys are used up
// and the menu is closed, or that a failed start shows its box. The hand-over test forks first,
// because a successful start replaces the calling process. A last test checks the descriptor
// marking by itself.
class Launcher : public FrameTest {
protected:
    void put_program(const std::string& name) const {
        write_file(name, "#!/bin/sh\n");
        // The execute permission matters only to tests that start a program; the name alone
        // decides whether it is offered, as the non-executable PRGA.EXE below shows.
        std::filesystem::permissions(home + "/" + name, std::filesystem::perms::owner_all);
    }
    // Descriptions of the offered programs, in menu order.
    std::vector<std::string> offered_texts(const std::string& pax_prg) {
        // The cases are written in UTF-8 but land on disk in code page 437, where ► is the single
        // byte 0x10.
        write_file("PAX.PRG", cp437::from_utf8(pax_prg));
        ProgramList list = read_program_list("gedan");
        std::vector<std::string> texts, names;
        launcher_menu_items(list, names);
        for (const ProgramEntry& e : list.entries)
            if (e.present) texts.push_back(cp437::to_utf8(e.description));
        return texts;
    }
};

TEST_F(Launcher, OffersTheListedProgramsThatArePresent) {
    // The odd names serve single cases: prgb.exe must be found for PRGB although the case differs,
    // and "PRGA .EXE" for a name with a blank before the mark. GEDAN.EXE is there so that its own
    // line is dropped for its name, not for a missing file.
    for (const char* exe : {"PRGA.EXE", "prgb.exe", "GEDAN.EXE", "PRGA .EXE"}) put_program(exe);
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> offered;
    };
    std::string many;
    for (int i = 1; i <= 17; ++i) many += "FEHLT" + std::to_string(i) + "►x\r\n";
    const std::vector<Case> cases = {
        {"a line without the mark is dropped",
         "PRGA►Program A\r\nkein Programm\r\nPRGB►Program B\r\n",
         {"Program A", "Program B"}},
        {"a missing NAME.EXE is not offered", "PRGA►A\r\nPRGC►C\r\n", {"A"}},
        {"the own name in capitals never", "GEDAN►Ich selbst\r\ngedan►klein geschrieben\r\n", {"klein geschrieben"}},
        {"a blank before the mark is part of the name", "PRGA ►Text\r\n", {"Text"}},
        {"only the first 18 lines count", many + "PRGA►achtzehn\r\nPRGB►neunzehn\r\n", {"achtzehn"}},
        {"no path may lead out of the data directory", "..\\PRGA►oben\r\n/bin/sh►Shell\r\nsub/PRGA►unten\r\n", {}},
        {"the text goes up to the line's end", "PRGA►A ► mit Pfeil\r\n", {"A ► mit Pfeil"}},
        {"a tab separates as ► does, and more tabs align",
         "PRGA\tProgram A\r\nPRGB\t\tProgram B\r\n",
         {"Program A", "Program B"}},
        {"the first separator counts", "PRGA\tA ► B\r\nPRGB►B\tC\r\n", {"A ► B", "B○C"}},
        {"a wildcard finds some file but names none to start", "PRG?►Fragezeichen\r\nP*►Stern\r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(offered_texts(c.file), c.offered) << c.what;
    // Without a PAX.PRG the list is empty and no error is raised.
    std::filesystem::remove(home + "/PAX.PRG");
    EXPECT_TRUE(read_program_list("gedan").entries.empty());
}

TEST_F(Launcher, AListInUtf8IsReadAsUtf8AndOneInCodePage437AsBefore) {
    put_program("PRGA.EXE");
    put_program("PRGB.EXE");
    // The code page 437 strings are split after \x10 and \xE1 because a hex escape takes in every
    // hex digit that follows: the f of "für", the B of "Briefe" and the e of "Größen" would become
    // part of the number.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> offered;
    } cases[] = {
        {"UTF-8 from a modern editor",
         "PRGA►Textverarbeitung für Briefe\nPRGB►Größen ► rechnen\n",
         {"Textverarbeitung für Briefe", "Größen ► rechnen"}},
        {"code page 437",
         "PRGA\x10"
         "f\x81r Briefe\r\nPRGB\x10"
         "Gr\x94\xE1"
         "en\r\n",
         {"für Briefe", "Größen"}},
        {"ASCII with the CP437 mark",
         "PRGA\x10"
         "Briefe\r\n",
         {"Briefe"}},
    };
    for (const auto& c : cases) {
        // Written byte for byte, not through offered_texts, which would turn the UTF-8 case into
        // code page 437 and leave nothing to recognise.
        write_file("PAX.PRG", c.bytes);
        std::vector<std::string> texts;
        for (const ProgramEntry& e : read_program_list("GEDAN").entries)
            if (e.present) texts.push_back(cp437::to_utf8(e.description));
        EXPECT_EQ(texts, c.offered) << c.what;
    }
}

TEST_F(Launcher, MenuHasQuitItsBlanksAndOneItemPerProgram) {
    put_program("PRGA.EXE");
    // "<" and ">" of a description would start items of their own.
    write_file("PAX.PRG", "PRGA\x10Program <A> 1<2\r\nPRGB\x10Program B\r\n");
    // PRGB.EXE was not created, so its line gives neither an item nor a name. "Program <A> 1<2"
    // loses its angle brackets and reads "Program A 12".
    std::vector<std::string> offered;
    EXPECT_EQ(launcher_menu_items(read_program_list("GEDAN"), offered),
              "<Q >Quit                <- ><\x1b >Program A 12");
    EXPECT_EQ(offered, std::vector<std::string>{"PRGA"});
}

TEST_F(Launcher, LeftRightEscQuitLeaveAndF1ShowsTheHelp) {
    put_program("PRGA.EXE");
    write_file("PAX.PRG", "PRGA\x10Program A\r\n");
    for (Key k : {keys::left, keys::right, keys::esc, Key{'Q', 16}}) {
        headless_push_key(k);
        run_launcher("GEDAN", 4, 45);
        // No key left over and no menu open: the key was read by the menu and made it return.
        EXPECT_EQ(headless_pending(), 0u);
        EXPECT_EQ(menu_depth(), 0);
    }
    // The first Esc closes the help, the second leaves the menu.
    headless_push_keys({keys::f1, keys::esc, keys::esc});
    run_launcher("GEDAN", 4, 45);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_FALSE(help_topic_lines(program.help_file, "Externe Programme starten").empty());
}

TEST_F(Launcher, AStartThatFailsShowsTheErrorBoxAndTheMenuAgain) {
    struct Case {
        const char* what;
        std::string contents;  // of PRGA.EXE
        bool executable;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"not executable", "not a program", false, "Der Zugriff ist gesperrt!"},
        // execv, unlike a shell, does not run a text without "#!" as a script.
        {"executable, but no program the kernel can run", "echo not a program either\n", true,
         "Der Zugriff ist gesperrt!"},
    };
    write_file("PAX.PRG", "PRGA\x10Program A\r\n");
    // A patterned screen makes anything the menu or the error box leaves behind show up in the
    // comparison at the end.
    fill_area(1, 1, 25, 80, char(177), 0x17);
    const std::string before = save_screen(1, 1, 25, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("PRGA.EXE", c.contents);
        // The | binds tighter than the ?:, so the file that is not executable gets read and write
        // permission. Write permission is needed for the next case to replace its contents.
        std::filesystem::permissions(home + "/PRGA.EXE", c.executable ? std::filesystem::perms::owner_all
                                                                      : std::filesystem::perms::owner_read |
                                                                            std::filesystem::perms::owner_write);
        // Down moves from Quit to Program A and Enter starts it. No key is left for the error box,
        // so the script runs out while the box is on the screen, where it can be checked.
        headless_push_keys({keys::down, keys::enter});
        EXPECT_THROW(run_launcher("GEDAN", 4, 45), HeadlessScriptExhausted);
        EXPECT_TRUE(screen_has(" FEHLER ")) << headless_dump();
        EXPECT_TRUE(screen_has("C:\\PRGA.EXE")) << headless_dump();
        EXPECT_TRUE(screen_has(cp437::from_utf8(c.error))) << headless_dump();
        // The exception left the box and the menu open; they have to go before the next case
        // starts.
        close_everything_open();
        clear_colour_schemes();
    }
    // The failure, its box closed, the menu again, then leave.
    write_file("PRGA.EXE", "not a program");
    std::filesystem::permissions(home + "/PRGA.EXE", std::filesystem::perms::owner_read);
    headless_push_keys({keys::down, keys::enter, keys::enter, keys::esc});
    run_launcher("GEDAN", 4, 45);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(save_screen(1, 1, 25, 80), before);
}

// The child chooses the program; /bin/sh started as PRGA reads its commands
// from a pipe and reports its argv[0], its process and its descriptors.
TEST_F(Launcher, TheChosenProgramReplacesTheProcessWithNothingInherited) {
    // A shell would run the commands in this name and create pwned and pwned2. As a plain file
    // name and argv[0] it must arrive unchanged.
    const std::string name = "X;touch pwned $(touch pwned2)";
    std::filesystem::create_symlink("/bin/sh", home + "/" + name + ".EXE");
    write_file("PAX.PRG", name + "\x10Shell\r\n");
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const std::string report = root + "/report";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The started shell inherits the pipe as its standard input, the one way to give it
        // commands.
        dup2(pipe_fds[0], 0);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        int leak = open(home.c_str(), O_RDONLY);  // a descriptor without close-on-exec
        // A fixed high number is easy to look for in the shell's own listing, and dup2 leaves the
        // copy without close-on-exec.
        dup2(leak, 57);
        // The parent looks for pwned and pwned2 in root, so the child works from there.
        chdir(root.c_str());
        // A signal still being written when the program is chosen.
        SoundCapture capture(root + "/signal.wav");
        program.sound_enabled = true;
        play_sound(sound_motif);
        headless_push_keys({keys::down, keys::enter});
        run_launcher("GEDAN", 4, 45);
        _exit(99);  // not reached when the hand-over worked
    }
    // The parent's unused read end goes first; the script is short enough for the pipe to hold it
    // even if the child has not read yet.
    close(pipe_fds[0]);
    std::string script =
        "echo \"$0\" > " + report + "; echo $$ >> " + report + "; ls /proc/$$/fd >> " + report + "; exit 7\n";
    ASSERT_EQ(write(pipe_fds[1], script.data(), script.size()), ssize_t(script.size()));
    close(pipe_fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 7 comes from the script's last command, 99 would mean that run_launcher returned.
    EXPECT_EQ(WEXITSTATUS(status), 7);
    std::ifstream in(report);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], name) << "argv[0] is the name, untouched";
    EXPECT_EQ(lines[1], std::to_string(child)) << "the same process";
    // The search skips the name and the process number; the lines after them are the descriptors.
    EXPECT_EQ(std::find(lines.begin() + 2, lines.end(), "57"), lines.end()) << "the descriptor was closed on exec";
    EXPECT_FALSE(std::filesystem::exists(root + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(root + "/pwned2"));
    WavFile w;
    // Neither exec nor _exit runs the destructor of capture, so a complete file means the launcher
    // itself finished it.
    ASSERT_TRUE(read_wav(root + "/signal.wav", w)) << "the sound file was closed before the hand-over";
    EXPECT_EQ(double(w.samples.size()), SoundCapture::samples_of({2}));
    // Two bytes per sample: the size in the header agrees with the samples present.
    EXPECT_EQ(w.data_size, w.samples.size() * 2);
}

TEST(CloseOnExec, MarksEveryDescriptorAboveStandardError) {
    int fd = open("/dev/null", O_RDONLY);
    ASSERT_GT(fd, 2);
    // The mark must be absent beforehand, or the check after the call would prove nothing.
    ASSERT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    int in_flags = fcntl(0, F_GETFD);
    close_on_exec_all();
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    // Standard input keeps its flags, since a started program still needs it.
    EXPECT_EQ(fcntl(0, F_GETFD), in_flags);
    close(fd);
}

}  // namespace
