// An unexpected exception while work is open unwinds the whole program as a
// hang-up does: the typed text reaches its file (or a rescue file when the
// file cannot be written, as the hang-up tests show), and the user's
// terminal comes back as found.
// The exception here is the headless script running out, which the program
// cannot tell from any other failure; the test catches it as main() does.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/open_work.h"
#include "frame/frame.h"
#include "frame/frame_fixture.h"
#include "platform/text/cp437.h"

namespace {

const std::string kPaxIni = " 0\r\n12-24-2026\r\n 0\r\nC:\\GEDAN.EXE\r\n";

struct OpenWorkCase {
    const char* name;
    void (*open_and_type)();  // keys up to the failure, the text typed last
    const char* file;         // where the text belongs
};

void type_text() { headless_type("Getippt vor dem Fehler"); }

const OpenWorkCase kCases[] = {
    {"Chapter",
     +[] {
         headless_push_key(keys::esc);  // the card menu, back to the bar
         headless_type("n1");           // Notizbuch, chapter 1
         type_text();
     },
     "AT.N1"},
    {"NewCard",
     +[] {
         headless_type("n");  // a new card in the card view opened at start
         type_text();
     },
     "GEDANKEN.TEL"},
};

class UnexpectedEnd : public FrameTest, public ::testing::WithParamInterface<OpenWorkCase> {
protected:
    // The program as main() runs it: its status, and standard error.
    int run_as_main(std::string& err) {
        std::string arg0 = "gedan";
        char* argv[] = {arg0.data(), nullptr};
        ::testing::internal::CaptureStderr();
        int status = -1;
        try {
            status = run_program(1, argv);
        } catch (const std::exception& e) {
            status = end_after_failure(e.what());
        }
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_P(UnexpectedEnd, TypedTextIsSavedAndTheTerminalGivenBack) {
    const OpenWorkCase& c = GetParam();
    write_file("PAX.INI", kPaxIni);
    const std::string screen_before = headless_dump();
    c.open_and_type();
    std::string err;
    EXPECT_EQ(run_as_main(err), 1);
    EXPECT_NE(read_file(c.file).find("Getippt vor dem Fehler"), std::string::npos) << read_file(c.file);
    EXPECT_NE(err.find("gedan: unerwarteter Fehler: headless"), std::string::npos) << err;
    EXPECT_EQ(err.find("nicht gespeichert"), std::string::npos) << err;
    EXPECT_FALSE(term_is_open());
    EXPECT_EQ(headless_dump(), screen_before);
    EXPECT_EQ(open_work_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(OpenWork, UnexpectedEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
