// The notebook's output: page and chapter printouts on the sheet, and the
// plain-text exports with their paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "notebook/output.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "print/print_fixture.h"
#include "ui/text.h"

namespace {

// A chapter of page_count pages; filled[p] lines of text on page p.
struct Chapter {
    std::vector<std::string> document;
    OutputProfile profile;
    PageEditor ed;

    Chapter(int page_count, int lines_per_page, const std::vector<int>& filled) {
        document.assign(size_t(page_count * lines_per_page + 1), std::string(66, ' '));
        for (int p = 1; p <= page_count; ++p) {
            int n = p < int(filled.size()) ? filled[size_t(p)] : 0;
            for (int k = 1; k <= n; ++k)
                document[size_t((p - 1) * lines_per_page + k)] =
                    fit_width("S" + std::to_string(p) + "Z" + std::to_string(k), 66);
        }
        profile.notebook_mark = -1;
        ed.title = "Kapitel";
        // The editor points at the document and profile of this same object, so a Chapter has to
        // stay where it was built: the editor in a copy would still point into the original.
        ed.document = &document;
        ed.page_count = page_count;
        ed.lines_per_page = lines_per_page;
        ed.width = 66;
        ed.profile = &profile;
        ed.current_page = 1;
        // Comes after the fields that describe the document and the page. Tests that write into
        // ed.page_buffer do so later, on top of the loaded page.
        load_page(ed);
    }
    void layout(int page_length, int top_margin, int left_margin = 0) {
        profile.page_length = int16_t(page_length);
        profile.top_margin = int16_t(top_margin);
        profile.left_margin = int16_t(left_margin);
    }
};

// Splits at CR LF and drops whatever follows the last one, so the size of the result is the number
// of line ends. A control code sent after the final line end does not count as a line.
std::vector<std::string> stream_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (size_t end; (end = bytes.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        lines.push_back(bytes.substr(pos, end - pos));
    return lines;
}

// 1-based stream lines that hold a page title.
std::vector<int> title_lines(const std::vector<std::string>& lines) {
    std::vector<int> at;
    // Matches only at the start of a line, so it finds titles printed with no left margin and no
    // control code in front.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("Kapitel", 0) == 0) at.push_back(int(i) + 1);
    return at;
}

struct ChapterCase {
    const char* what;
    int page_length, top_margin, page_count;
    std::vector<int> filled;  // index = page
    std::vector<int> titles;  // stream lines of the page titles
    size_t line_ends;
};

}  // namespace

class NotebookOutput_ : public PrintFixture {};

TEST_F(NotebookOutput_, ChapterPagesOnTheSheet) {
    // A full page takes 46 lines: margin 2, title, rule and 42 of text, so titles stand at 3, 49
    // and 95. On sheets of 72 the fourth would come at 141 but moves to the third sheet, which
    // begins at 145, and so to 147; the end is filled to 3 * 72 = 216. Sheets of 55 fill to 4 * 55
    // = 220, and without sheets 4 * 46 = 184 remain. In the last case page 2 takes 1 + 2 + 3 = 6
    // lines, so page 5 has its title at 8 and ends at 19.
    const std::vector<ChapterCase> cases = {
        {"sheets of 72 with a top margin of 2", 72, 2, 4, {0, 42, 42, 42, 42}, {3, 49, 95, 147}, 216},
        {"sheets of 55: pages follow, the last sheet is filled", 55, 2, 4, {0, 42, 42, 42, 42}, {3, 49, 95, 141}, 220},
        {"no sheets: nothing is fed", 0, 2, 4, {0, 42, 42, 42, 42}, {3, 49, 95, 141}, 184},
        {"only pages 2 and 5 hold text", 0, 1, 6, {0, 0, 3, 0, 0, 10, 0}, {2, 8}, 19},
    };
    for (const ChapterCase& c : cases) {
        std::filesystem::remove(printer_file);
        print_state = {};
        Chapter ch(c.page_count, 42, c.filled);
        ch.layout(c.page_length, c.top_margin);
        print_chapter(ch.ed);
        std::string bytes = printed();
        std::vector<std::string> lines = stream_lines(bytes);
        EXPECT_EQ(errors.last_error_code, 0) << c.what;
        EXPECT_EQ(title_lines(lines), c.titles) << c.what;
        EXPECT_EQ(lines.size(), c.line_ends) << c.what;
        // The size check keeps substr from throwing when nothing was printed; the comparison then
        // fails with the short text instead.
        EXPECT_EQ(bytes.size() >= 2 ? bytes.substr(bytes.size() - 2) : bytes, "\r\n") << c.what;
        EXPECT_EQ(printer_job_depth(), 0) << c.what;
    }
}

TEST_F(NotebookOutput_, ChapterHeadersNameTheirPages) {
    Chapter ch(6, 42, {0, 0, 3, 0, 0, 1, 0});
    ch.layout(0, 0);
    print_chapter(ch.ed);
    std::vector<std::string> lines = stream_lines(printed());
    // Title, rule and three lines for page 2, then title, rule and one line for page 5. The blank
    // pages 1, 3, 4 and 6 print nothing, not even a title, and the blank rest of a page is left
    // out.
    ASSERT_EQ(lines.size(), 2u + 3 + 2 + 1);
    // The header carries the page's own number and the page count of the chapter, not a running
    // number of printed pages.
    EXPECT_EQ(rtrim(lines[0]), "Kapitel / 2 / 6");
    EXPECT_EQ(lines[1], std::string(66, char(205)));
    EXPECT_EQ(lines[2], "S2Z1");
    EXPECT_EQ(rtrim(lines[5]), "Kapitel / 5 / 6");
    EXPECT_EQ(lines[7], "S5Z1");
}

TEST_F(NotebookOutput_, ChapterShowsTheEditedPage) {
    Chapter ch(2, 5, {0, 1, 0});
    ch.layout(0, 0);
    // The change is made only in the page buffer and not in the document, so the printout has to
    // take the current page from the buffer.
    ch.ed.page_buffer[2] = fit_width("neu", 66);
    print_chapter(ch.ed);
    std::vector<std::string> lines = stream_lines(printed());
    ASSERT_EQ(lines.size(), 4u);
    // Compared without rtrim: of the blanks that pad the line to 66 columns, one is still printed.
    EXPECT_EQ(lines[3], "neu ");
}

TEST_F(NotebookOutput_, PagePrintFillsTheSheetAndSendsTheCodes) {
    Chapter ch(1, 42, {0, 3});
    ch.layout(72, 2, 5);
    // The codes are decimal numbers written as text: 27 arrives as the byte 0x1b and 12 as 0x0c.
    ch.profile.start_codes = "27";
    ch.profile.end_codes = "12";
    print_page(ch.ed);
    std::string bytes = printed();
    std::vector<std::string> lines = stream_lines(bytes);
    EXPECT_EQ(errors.last_error_code, 0);
    // The end code follows the last CR LF, so the 72 line ends are exactly one sheet.
    EXPECT_EQ(lines.size(), 72u);
    EXPECT_EQ(rtrim(lines[2]), "\x1b     Kapitel");  // a single page has no page number
    EXPECT_EQ(lines[4], "\x1b     S1Z1");
    EXPECT_EQ(lines[5], "     S1Z2");
    // The start code goes out twice, before the title and before the first text line; the second
    // text line has only the left margin of 5.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x1b'), 2);
    EXPECT_EQ(bytes.back(), '\x0c');
    EXPECT_EQ(print_state.sheet_line, 0);
}

TEST_F(NotebookOutput_, MenuStartsOnAFreshSheetAndEscOrHelpLeaveWithoutOutput) {
    Chapter ch(1, 42, {0, 1});
    ch.layout(0, 0);
    // Pretends that an earlier printout stopped in the middle of a sheet. Opening the menu must
    // set the position back even when nothing gets printed.
    print_state.sheet_line = 30;
    headless_push_key(keys::esc);
    run_output_menu(ch.ed);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(print_state.sheet_line, 0);
    EXPECT_EQ(menu_depth(), 0);

    headless_push_keys({keys::f1, keys::esc});  // help, then out of the help viewer
    run_output_menu(ch.ed);
    EXPECT_EQ(printed(), "");
    EXPECT_EQ(menu_depth(), 0);

    headless_type("S");
    run_output_menu(ch.ed);
    // One filled line still gives 44: title, rule and all 42 lines of the page. The chapter
    // printout would stop after the last filled line.
    EXPECT_EQ(stream_lines(printed()).size(), 44u);
    EXPECT_EQ(menu_depth(), 0);
}

// --- export ----------------------------------------------------------------------

class NotebookExport : public PrintFixture {
protected:
    // A failed read is reported with its path but does not end the test, so the caller's
    // comparison still runs.
    std::string read_dos(const std::string& path) {
        std::string bytes;
        EXPECT_EQ(dos_read_file(path, bytes), 0) << path;
        return bytes;
    }
    void SetUp() override {
        PrintFixture::SetUp();
        // The path is global and outlives a test; left alone, it would be offered to the next one.
        notebook_output.export_path.clear();
    }
};

TEST_F(NotebookExport, PageNamesItsOwnFileInARemLine) {
    Chapter ch(1, 5, {0, 0});
    ch.ed.page_buffer[1] = fit_width("rem c:\\export.txt", 66);
    ch.ed.page_buffer[3] = fit_width("Grüße   "_cp, 66);
    headless_push_key(keys::enter);
    export_page(ch.ed);
    EXPECT_EQ(notebook_output.export_path, "c:\\export.txt");
    EXPECT_EQ(errors.last_error_code, 0);
    EXPECT_EQ(read_dos("C:\\EXPORT.TXT"),
              "rem c:\\export.txt\r\n \r\nGr"
              "\x81\xe1"
              "e\r\n");
}

TEST_F(NotebookExport, RemWithoutBackslashKeepsThePreviousPath) {
    notebook_output.export_path = "C:\\ALT.TXT";
    Chapter ch(1, 5, {0, 0});
    ch.ed.page_buffer[1] = fit_width("REM nichts", 66);
    headless_push_key(keys::enter);
    export_page(ch.ed);
    // With no backslash in the line there is no path to take, so the export goes to the path
    // already set, and the REM line is still written as text.
    EXPECT_EQ(notebook_output.export_path, "C:\\ALT.TXT");
    EXPECT_EQ(read_dos("C:\\ALT.TXT"), "REM nichts\r\n");
}

TEST_F(NotebookExport, ChapterIsOneLineFileWithoutPageMarks) {
    Chapter ch(3, 5, {0, 2, 1, 0});
    notebook_output.export_path = "C:\\KAPITEL.TXT";
    headless_push_key(keys::enter);
    export_chapter(ch.ed);
    EXPECT_EQ(errors.last_error_code, 0);
    EXPECT_EQ(read_dos("C:\\KAPITEL.TXT"), "S1Z1\r\nS1Z2\r\n \r\n \r\n \r\nS2Z1\r\n");
}

// An export never deletes: an empty page or chapter leaves a file at the
// path as it is, whatever the path, and the notice closes on a key.
TEST_F(NotebookExport, EmptyPageOrChapterLeavesAnExistingFile) {
    struct Case {
        const char* name;
        bool chapter;
        std::string path;  // as typed
        std::string host;  // the file there
    };
    const std::vector<Case> cases = {
        {"page, DOS path", false, "C:\\LEER.TXT", home + "/LEER.TXT"},
        {"chapter, DOS path", true, "C:\\LEER.TXT", home + "/LEER.TXT"},
        {"page, one of the program's own names", false, "C:\\AT.N3", home + "/AT.N3"},
        {"page, host path", false, (dir / "aus.txt").string(), (dir / "aus.txt").string()},
    };
    for (const Case& c : cases) {
        { std::ofstream(c.host, std::ios::binary) << "alt\r\n"; }
        Chapter ch(1, 5, {0, 0});
        notebook_output.export_path = c.path;
        headless_push_key(keys::enter);
        headless_push_key(keys::esc);  // closes the notice
        if (c.chapter) export_chapter(ch.ed);
        else export_page(ch.ed);
        EXPECT_EQ(errors.last_error_code, 0) << c.name;
        std::ifstream in(c.host, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "alt\r\n") << c.name;
        EXPECT_EQ(window_depth(), 0) << c.name;
        EXPECT_EQ(headless_pending(), 0u) << c.name;
    }
}

TEST_F(NotebookExport, EscWritesNothing) {
    Chapter ch(1, 5, {0, 1});
    notebook_output.export_path = "C:\\NEIN.TXT";
    headless_push_key(keys::esc);
    export_page(ch.ed);
    EXPECT_FALSE(dos_exists("C:\\NEIN.TXT"));
    // Esc gives up the export but not the path, which stays for the next time.
    EXPECT_EQ(notebook_output.export_path, "C:\\NEIN.TXT");
}

TEST_F(NotebookExport, AHostPathGetsUtf8WithLineFeedsADrivePathTheDosBytes) {
    Chapter ch(1, 5, {0, 1});
    ch.ed.page_buffer[1] = fit_width("Größe ≡"_cp, 66);
    ch.ed.page_buffer[3] = fit_width("drei", 66);
    std::string host = (dir / "aus.txt").string();
    notebook_output.export_path = "  " + host + "  ";
    headless_push_key(keys::enter);
    export_page(ch.ed);
    EXPECT_EQ(errors.last_error_code, 0);
    EXPECT_EQ(notebook_output.export_path, host);
    {
        std::ifstream in(host, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Größe ≡\n\ndrei\n");
    }
    notebook_output.export_path = "C:\\SEITE.TXT";
    headless_push_key(keys::enter);
    export_page(ch.ed);
    EXPECT_EQ(read_dos("C:\\SEITE.TXT"),
              "Gr\x94\xE1"
              "e \xF0\r\n \r\ndrei\r\n");
}

TEST_F(NotebookExport, UnwritablePathShowsTheBoxWithTheFile) {
    Chapter ch(1, 5, {0, 1});
    notebook_output.export_path = "q:\\x.txt";
    headless_push_keys({keys::enter, keys::enter});  // the path box, then the error box
    export_page(ch.ed);
    EXPECT_EQ(errors.last_error_code, 71);
    EXPECT_EQ(headless_pending(), 0u);
    // A failed export keeps the path as typed, while the box names the file in upper case.
    EXPECT_EQ(notebook_output.export_path, "q:\\x.txt");
    EXPECT_EQ(error_box_text(errors.last_error_code).rfind("Q:\\X.TXT", 0), 0u);
}

// Alt+D to a path in /tmp where another user planted a link: the box says
// the file is locked and what the link names stays as it was.
TEST_F(NotebookExport, APlantedLinkIsRefused) {
    // Only root may give the link to another user, as lchown does below.
    if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root";
    const std::string sticky = (dir / "tmp").string(), victim = (dir / "victim").string();
    mkdir(sticky.c_str(), 0700);
    // The mode given to mkdir is reduced by the umask, so chmod sets the exact bits: writable for
    // everyone and sticky, like /tmp.
    chmod(sticky.c_str(), 01777);
    std::ofstream(victim, std::ios::binary) << "precious";
    ASSERT_EQ(symlink(victim.c_str(), (sticky + "/aus.txt").c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and change the file it
    // names.
    ASSERT_EQ(lchown((sticky + "/aus.txt").c_str(), 12345, 12345), 0);
    Chapter ch(1, 5, {0, 1});
    notebook_output.export_path = sticky + "/aus.txt";
    headless_push_keys({keys::enter, keys::enter});  // the path box, then the error box
    export_page(ch.ed);
    EXPECT_EQ(errors.last_error_code, 75);
    EXPECT_EQ(headless_pending(), 0u);
    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

// Alt+D onto one of the program's own files, however the path names it:
// the locked box, and the file as it was; another file in the data
// directory is written.
TEST_F(NotebookExport, TheProgramsOwnFilesAreNeverATarget) {
    const std::string drive = root + "/stick";
    mkdir(drive.c_str(), 0700);
    setenv("GEDAN_DRIVE_A", drive.c_str(), 1);
    dos_init();
    for (const char* name : {"GEDANKEN.TEL", "AT.N1", "AT.NRT", "PAX.INI"}) put(home + "/" + name, name);
    put(drive + "/GEDANKEN.TEL", "die Sicherung");
    symlink((home + "/AT.N1").c_str(), (root + "/link.txt").c_str());
    symlink(home.c_str(), (root + "/alias").c_str());
    const std::vector<std::string> paths = {
        "C:\\GEDANKEN.TEL", "c:\\gedanken.tel",      "C:\\AT.N1",         "C:\\at.nrt", "C:\\AT.N5", "A:\\GEDANKEN.TEL",
        root + "/link.txt", root + "/alias/PAX.INI", home + "/GEDAN.PKS",
    };
    const std::vector<std::string> before = listing(home);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Chapter ch(1, 5, {0, 1});
        notebook_output.export_path = path;
        headless_push_keys({keys::enter, keys::enter});  // the path box, then the error box
        export_page(ch.ed);
        EXPECT_EQ(errors.last_error_code, 75);
        EXPECT_NE(error_box_text(errors.last_error_code).find("Der Zugriff ist gesperrt!"), std::string::npos);
        EXPECT_EQ(headless_pending(), 0u);
        EXPECT_EQ(listing(home), before);
        for (const char* name : {"GEDANKEN.TEL", "AT.N1", "AT.NRT", "PAX.INI"}) EXPECT_EQ(get(home + "/" + name), name);
        EXPECT_EQ(get(drive + "/GEDANKEN.TEL"), "die Sicherung");
    }
    Chapter ch(1, 5, {0, 1});
    notebook_output.export_path = "C:\\BRIEF.TXT";
    headless_push_key(keys::enter);
    export_page(ch.ed);
    EXPECT_EQ(errors.last_error_code, 0);
    EXPECT_TRUE(exists(home + "/BRIEF.TXT"));
}

// --- printer faults during a chapter ------------------------------------------------

namespace {
int bytes_taken = 0;
// Counts the failing call too: 300 bytes are taken, the 301st returns EIO and so would every later
// one. A count of 301 therefore shows that nothing was sent after the fault.
int write_until_fault(int, uint8_t) { return ++bytes_taken > 300 ? EIO : 0; }
int status_ready(int, int& status) {
    status = 0x18;  // on line, no error
    return 0;
}
}  // namespace

TEST_F(NotebookOutput_, ChapterStopsAtTheFirstFaultWithOneBox) {
    std::string device = (dir / "lp0").string();
    { std::ofstream touch(device); }
    use_printer("device:" + device);
    // The counter is a global, so it starts from zero here.
    bytes_taken = 0;
    printer_set_device_calls({write_until_fault, status_ready});
    Chapter ch(4, 42, {0, 42, 42, 42, 42});
    ch.layout(72, 2);
    headless_push_key(keys::enter);  // one error box; a second would find no key
    print_chapter(ch.ed);
    EXPECT_EQ(errors.last_error_code, 57);
    EXPECT_EQ(bytes_taken, 301);
    EXPECT_EQ(headless_pending(), 0u);
    // The job must be closed on the error path as well, although three pages were still to come.
    EXPECT_EQ(printer_job_depth(), 0);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(NotebookOutput_, ChapterWithoutPrinterShowsNotReady) {
    // The directory "missing" is never created, so the printer file cannot be opened.
    use_printer("file:" + (dir / "missing" / "out").string());
    Chapter ch(2, 42, {0, 1, 1});
    headless_push_key(keys::enter);
    print_chapter(ch.ed);
    EXPECT_EQ(errors.last_error_code, 27);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(printer_job_depth(), 0);
}
