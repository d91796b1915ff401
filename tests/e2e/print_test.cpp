// Printing and export in the real program: the memo printed to a printer
// file, and a notebook page exported to the file its first line names.
#include <chrono>
#include <string>
#include <thread>

#include "platform/text/cp437.h"
#include "tmux_support.h"

namespace {

// Used from both sides: options() gives the program the full path under home(), and the memo test
// reads the file back by this bare name.
const std::string kPrinterFile = "PRINTER.OUT";

class PrintE2E : public TmuxTest {
protected:
    TmuxOptions options(std::vector<std::string> args = {}) {
        TmuxOptions o;
        o.args = std::move(args);
        // The fixed clock makes the date in the printed frame predictable. The printer entry has
        // to stay first, because the error test replaces it as env[0].
        o.env = {{"GEDAN_PRINTER", "file:" + home() + "/" + kPrinterFile}, {"GEDAN_NOW", "2026-12-22T10:00:00"}};
        return o;
    }

    // The first start asks for the kind of screen.
    void answer_screen_question() {
        ASSERT_TRUE(wait_for("MonochromMonitor")) << screen();
        keys({"Enter"});
        ASSERT_TRUE(wait_gone("MonochromMonitor")) << screen();
    }

    // Polls a data file until it holds the text (CP437 bytes).
    std::string wait_for_file(const std::string& name, const std::string& cp437_text, int timeout_ms = 5000) {
        std::string bytes;
        // The bound is inclusive, so the default 5000 ms gives up to 201 reads. On a timeout the
        // last bytes read are returned, and the caller's own check has to report the failure.
        for (int waited = 0; waited <= timeout_ms; waited += 25) {
            bytes = read_file(name);
            if (bytes.find(cp437_text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return bytes;
    }
};

}  // namespace

TEST_F(PrintE2E, MemoGoesToThePrinterFramedWithDateAndFooter) {
    write_file("AT.NRT", "Einkaufen: Äpfel und Birnen\r\nZahnarzt 14 Uhr\r\n"_cp);
    start(GEDAN_BINARY, options({"M"}));
    answer_screen_question();
    ASSERT_TRUE(wait_for("Drucken")) << screen();
    text("D");
    // "Memo" stands in the bottom border, so once it is found the lines above it have been written
    // too.
    std::string printed = wait_for_file(kPrinterFile, "Memo"_cp);
    ASSERT_TRUE(wait_gone("OK, es wird gedruckt!")) << screen();  // keys typed before are dropped
    ASSERT_TRUE(wait_for("Drucken")) << screen();
    text("Q");
    EXPECT_EQ(wait_exit(15000), 0) << screen();

    // The longest line has 27 characters; with a blank on each side the frame is 29 wide inside.
    // The 10 characters of the date leave 19 for the border, 10 on the left and 9 on the right.
    EXPECT_NE(printed.find("╔══════════22.12.2026═════════╗\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
    EXPECT_NE(printed.find("║ Einkaufen: Äpfel und Birnen ║\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
    // The shorter line, 15 characters, is padded with 12 blanks to the width of the longest.
    EXPECT_NE(printed.find("║ Zahnarzt 14 Uhr             ║\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
    EXPECT_NE(printed.find("╚════════════════════════Memo═╝\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
}

TEST_F(PrintE2E, PrinterThatIsNotThereShowsTheErrorBoxAndTheMemoGoesOn) {
    write_file("AT.NRT", "Einkaufen\r\n");
    TmuxOptions o = options({"M"});
    // Nothing here creates the directory "fehlt", so the printer file cannot be opened.
    o.env[0].second = "file:" + home() + "/fehlt/PRINTER.OUT";
    start(GEDAN_BINARY, o);
    answer_screen_question();
    ASSERT_TRUE(wait_for("Drucken")) << screen();
    text("D");
    ASSERT_TRUE(wait_for(" FEHLER ")) << screen();
    EXPECT_TRUE(wait_for("Ihr Drucker ist nicht bereit!")) << screen();
    keys({"Enter"});
    ASSERT_TRUE(wait_gone(" FEHLER ")) << screen();
    EXPECT_TRUE(wait_gone("OK, es wird gedruckt!")) << screen();
    ASSERT_TRUE(wait_for("Drucken")) << screen();
    text("Q");
    EXPECT_EQ(wait_exit(15000), 0) << screen();
}

TEST_F(PrintE2E, PageExportsToTheFileItsRemLineNames) {
    start(GEDAN_BINARY, options());
    answer_screen_question();
    leave_card_view();
    ASSERT_TRUE(wait_for("Notizbuch")) << screen();
    text("n");
    ASSERT_TRUE(wait_for("Kapitelbezeichnungen")) << screen();
    text("1");
    ASSERT_TRUE(wait_gone("Kapitelbezeichnungen")) << screen();
    text("REM C:\\EXPORT.TXT");
    ASSERT_TRUE(wait_for("REM C:\\EXPORT.TXT")) << screen();
    keys({"M-d"});
    ASSERT_TRUE(wait_for("DatenAusgabe")) << screen();
    text("E");
    ASSERT_TRUE(wait_for("Pfad und Dateiname")) << screen();
    // No name is typed, so the path can only come from the REM line.
    keys({"Enter"});
    std::string exported = wait_for_file("EXPORT.TXT", "REM"_cp);
    // Compares the whole file: the REM line is itself exported, ended by CR LF, with nothing after
    // it.
    EXPECT_EQ(exported, "REM C:\\EXPORT.TXT\r\n");
    ASSERT_TRUE(wait_gone("Pfad und Dateiname")) << screen();
    EXPECT_TRUE(wait_for("REM C:\\EXPORT.TXT")) << "back in the editor\n" << screen();
}
