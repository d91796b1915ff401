// Printing in the real program: the memo printed to a printer file.
#include <chrono>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "tmux_support.h"

namespace {

const std::string kPrinterFile = "PRINTER.OUT";

class PrintE2E : public TmuxTest {
protected:
    TmuxOptions options(std::vector<std::string> args = {}) {
        TmuxOptions o;
        o.args = std::move(args);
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
    std::string printed = wait_for_file(kPrinterFile, "Memo"_cp);
    ASSERT_TRUE(wait_for("Drucken")) << screen();
    text("Q");
    EXPECT_EQ(wait_exit(), 0);

    EXPECT_NE(printed.find("╔══════════22.12.2026═════════╗\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
    EXPECT_NE(printed.find("║ Einkaufen: Äpfel und Birnen ║\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
    EXPECT_NE(printed.find("║ Zahnarzt 14 Uhr             ║\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
    EXPECT_NE(printed.find("╚════════════════════════Memo═╝\r\n"_cp), std::string::npos) << cp437::to_utf8(printed);
}
