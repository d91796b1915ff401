// Printing through a real CUPS queue: the memo goes to the PDF printer that
// .ci/cups-setup adds ("gedan-pdf", writing $GEDAN_CUPS_PDF), and the PDF is
// read back with pdftotext.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/terminal/keys.h"
#include "print_fixture.h"

namespace {

// Prints a small memo through a CUPS queue and compares the text found in the resulting PDF with
// the expected frame. The fixture takes a file lock, skips the test when the queue is not ready,
// and removes the old PDF before anything is printed. pdf_page_text reads a page back, translating
// glyph numbers through the installed monospace fonts when the PDF has no readable text. The tests
// that stop the queue or make it refuse jobs switch it back before they check anything, because
// the tests after them share it.
const char* kQueue = "gedan-pdf";

// Returns what the command writes to its standard output. A command that cannot be started looks
// the same as one that prints nothing, and the exit status is dropped, so callers search the text
// for a word they need.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

// An empty variable counts as unset.
std::string pdf_path() {
    const char* env = std::getenv("GEDAN_CUPS_PDF");
    return env && *env ? env : "/var/tmp/gedan-cups/gedan.pdf";
}

bool queue_ready() {
    if (run("lpstat -r 2>/dev/null").find("scheduler is running") == std::string::npos) return false;
    return run(std::string("lpstat -p ") + kQueue + " 2>/dev/null").find("enabled") != std::string::npos;
}

// --- reading the PDF back ---------------------------------------------------------
//
// The text filter embeds its monospace font by glyph number without a table
// back to the characters, so pdftotext reports glyph numbers. They are turned
// back into characters through the font's own character map.

uint32_t be(const std::string& f, size_t at, int bytes) {
    uint32_t v = 0;
    // Reading past the end gives zero bytes. A font file that could not be opened therefore has a
    // table count of 0, and glyph_map returns an empty map for it.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | (at + size_t(i) < f.size() ? uint8_t(f[at + size_t(i)]) : 0);
    return v;
}

// Glyph 0 stands for a missing character and is left out. Where several characters share a glyph,
// the first one found is kept.
void add_glyph(std::map<uint32_t, char32_t>& glyphs, uint32_t glyph, uint32_t code) {
    if (glyph != 0 && !glyphs.count(glyph)) glyphs[glyph] = char32_t(code);
}

// Finds the cmap table in the font's directory, whose 16-byte records start at byte 12, and turns
// its character-to-glyph mapping around. Subtables of formats 4 and 12 are read and the others
// passed over.
std::map<uint32_t, char32_t> glyph_map(const std::string& font) {
    std::map<uint32_t, char32_t> glyphs;
    size_t cmap = 0;
    for (uint32_t t = 0, n = be(font, 4, 2); t < n; ++t)
        if (font.compare(12 + 16 * t, 4, "cmap") == 0) cmap = be(font, 12 + 16 * t + 8, 4);
    if (cmap == 0) return glyphs;
    for (uint32_t r = 0, n = be(font, cmap + 2, 2); r < n; ++r) {
        // Offsets of subtables count from the start of the cmap table, not of the file.
        size_t sub = cmap + be(font, cmap + 4 + 8 * r + 4, 4);
        uint32_t format = be(font, sub, 2);
        if (format == 12) {
            for (uint32_t g = 0, groups = be(font, sub + 12, 4); g < groups; ++g) {
                size_t at = sub + 16 + 12 * g;
                uint32_t start = be(font, at, 4), end = be(font, at + 4, 4), first = be(font, at + 8, 4);
                // The limit also ends the loop for an end of 0xFFFFFFFF, which c <= end alone
                // would never do. With start 0x41 and first 36, character 0x43 gets glyph 38.
                for (uint32_t c = start; c <= end && c < 0x30000; ++c) add_glyph(glyphs, first + c - start, c);
            }
        } else if (format == 4) {
            uint32_t segs = be(font, sub + 6, 2) / 2;
            // The arrays follow one another with two bytes per segment, and the extra 2 skips a
            // padding word after the end codes.
            size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                   ranges = deltas + 2 * segs;
            for (uint32_t s = 0; s < segs; ++s) {
                uint32_t start = be(font, starts + 2 * s, 2), end = be(font, ends + 2 * s, 2);
                uint32_t delta = be(font, deltas + 2 * s, 2), range = be(font, ranges + 2 * s, 2);
                for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
                    // Without a range the glyph is the code plus delta modulo 65536, so a delta of
                    // 0xFFE3 works as -29 and code 65 gives glyph 36. Otherwise the range is an
                    // offset counted from the place of the range word itself.
                    uint32_t g =
                        range == 0 ? (c + delta) & 0xFFFF : be(font, ranges + 2 * s + range + 2 * (c - start), 2);
                    // A 0 in the glyph array means no glyph, and adding delta would turn it into a
                    // wrong one.
                    if (range != 0 && g != 0) g = (g + delta) & 0xFFFF;
                    add_glyph(glyphs, g, c);
                }
            }
        }
    }
    return glyphs;
}

std::u32string utf8_to_u32(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = uint8_t(s[i]);
        // The lead byte alone decides the length, with no check for bad sequences. 0xE2 0x82 0xAC
        // takes two more bytes and gives 0x20AC.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k)
            cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out += cp;
        i += size_t(1 + extra);
    }
    return out;
}

std::string u32_to_utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

// The text of one page of the PDF as UTF-8.
std::string pdf_page_text(int page, const std::string& expected_word) {
    std::string n = std::to_string(page);
    std::string raw = run("pdftotext -raw -enc UTF-8 -f " + n + " -l " + n + " '" + pdf_path() + "' - 2>/dev/null");
    if (raw.find(expected_word) != std::string::npos) return raw;  // the PDF carries its own text
    // The monospace fonts in fontconfig's order; the filter used the one that
    // knows every glyph of the page.
    std::string files = run("fc-match -s -f '%{file}\\n' monospace 2>/dev/null");
    std::string best;
    // The strict comparison below lets the earlier font win a tie. If no font yields the expected
    // word, the result stays empty.
    size_t best_unknown = SIZE_MAX;
    for (size_t pos = 0, end; (end = files.find('\n', pos)) != std::string::npos; pos = end + 1) {
        std::ifstream in(files.substr(pos, end - pos), std::ios::binary);
        std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::map<uint32_t, char32_t> glyphs = glyph_map(font);
        std::string text;
        size_t unknown = 0;
        for (char32_t cp : utf8_to_u32(raw)) {
            auto g = glyphs.find(uint32_t(cp));
            // Line and page ends are pdftotext's own and are kept before the lookup result is
            // used, or they would be taken for glyphs 10 and 12.
            if (cp == '\n' || cp == '\f') text += char(cp);
            else if (g != glyphs.end()) text += u32_to_utf8(g->second);
            else text += "?", unknown++;
        }
        if (text.find(expected_word) != std::string::npos && unknown < best_unknown) {
            best = text;
            best_unknown = unknown;
        }
    }
    return best;
}

int pdf_pages() {
    std::string info = run("pdfinfo '" + pdf_path() + "' 2>/dev/null");
    // Without a PDF or without pdfinfo there is no such label and the count is 0.
    size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

std::vector<std::string> non_empty_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // The <= gives a last line without a line end its turn; pos then moves past the size and the
    // loop stops.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // The filter places a line's leading blanks by position, not as text.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
        line.erase(0, line.find_first_not_of(" \f"));
        if (!line.empty()) lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

// Element 0 is the title, which the frame carries in its top line.
const std::vector<std::string> kMemo = {"22.12.2026", "Einkaufen: Äpfel", "Zahnarzt 14 Uhr", "Brief an Oma"};

}  // namespace

// Named for what it needs, because ctest's summary lists a skipped test by
// its name only: the queue that .ci/cups-setup makes.
class CupsPrintNeedsCiCupsSetup : public PrintFixture {
protected:
    int lock_fd = -1;  // the queue's PDF is shared by every test process

    // A skip in here still leads to TearDown, so the lock is released in that case too.
    void SetUp() override {
        PrintFixture::SetUp();
        // Locked before the queue is looked at: another test may have it stopped.
        std::string lock = pdf_path() + ".lock";
        // Close-on-exec keeps the commands started by run() from inheriting the descriptor and
        // holding the lock longer than the test.
        lock_fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_fd >= 0) flock(lock_fd, LOCK_EX);
        if (!queue_ready())
            GTEST_SKIP() << "no CUPS queue " << kQueue << " (cupsd not running or .ci/cups-setup not run as root)";
        use_printer(std::string("cups:") + kQueue);
        // A PDF left by an earlier test could otherwise be read as the result of a job that never
        // arrived.
        std::remove(pdf_path().c_str());
        printer_set_timeout(60);
    }

    void TearDown() override {
        if (lock_fd >= 0) close(lock_fd);
        PrintFixture::TearDown();
    }

    // The count of -15 is an upper limit: printing stops at the last line with text, so the three
    // lines below the title make three rows.
    void print_memo(int page_length) {
        std::vector<std::string> lines;
        for (const std::string& l : kMemo) lines.push_back(cp437::from_utf8(l));
        print_lines(lines, true, 1, -15, 0, 0, 4, 0, int16_t(page_length), "27,15", "12", "Memo", 2);
    }
};

TEST_F(CupsPrintNeedsCiCupsSetup, MemoInsideTheFrameWithTheDateTitle) {
    print_memo(60);
    ASSERT_EQ(errors.last_error_code, 0) << errors.error_message;
    EXPECT_EQ(pdf_pages(), 1);
    std::vector<std::string> lines = non_empty_lines(pdf_page_text(1, "22.12.2026"));
    ASSERT_EQ(lines.size(), 5u) << pdf_page_text(1, "22.12.2026");
    // The longest line has 16 characters, and a blank on each side makes 18 between the corners:
    // four strokes, the ten of the date and four more. The left margin of 4 is gone because
    // non_empty_lines strips it.
    EXPECT_EQ(lines[0], "╔════22.12.2026════╗");
    EXPECT_EQ(lines[1], "║ Einkaufen: Äpfel ║");
    EXPECT_EQ(lines[2], "║ Zahnarzt 14 Uhr  ║");
    EXPECT_EQ(lines[3], "║ Brief an Oma     ║");
    EXPECT_EQ(lines[4], "╚═════════════Memo═╝");
}

TEST_F(CupsPrintNeedsCiCupsSetup, OneSheetHoldsExactlyThePageLength) {
    // Two memos in one action: each fills its sheet, so the second one must
    // begin at the top of the second page.
    print_begin_action(60);
    print_memo(60);
    print_memo(60);
    print_end_action();
    ASSERT_EQ(errors.last_error_code, 0) << errors.error_message;
    EXPECT_EQ(pdf_pages(), 2);
    std::vector<std::string> page2 = non_empty_lines(pdf_page_text(2, "22.12.2026"));
    ASSERT_FALSE(page2.empty());
    EXPECT_EQ(page2.front(), "╔════22.12.2026════╗");
    EXPECT_EQ(page2.size(), 5u);
}

TEST_F(CupsPrintNeedsCiCupsSetup, StoppedQueueIsNotReady) {
    run(std::string("cupsdisable ") + kQueue + " 2>/dev/null");
    // The key is queued before printing so that the error notice finds its answer. No key left
    // over afterwards shows that the notice did appear.
    headless_push_key(keys::enter);
    print_memo(60);
    run(std::string("cupsenable ") + kQueue + " 2>/dev/null");
    EXPECT_EQ(errors.last_error_code, 27);
    EXPECT_EQ(headless_pending(), 0u);
}

TEST_F(CupsPrintNeedsCiCupsSetup, RefusedJobIsADeviceError) {
    // The queue stays enabled and only turns new jobs away, so the failure comes as code 57 and
    // not as the 27 of a stopped queue.
    run(std::string("cupsreject ") + kQueue + " 2>/dev/null");
    headless_push_key(keys::enter);
    print_memo(60);
    run(std::string("cupsaccept ") + kQueue + " 2>/dev/null");
    EXPECT_EQ(errors.last_error_code, 57);
    EXPECT_EQ(headless_pending(), 0u);
    EXPECT_EQ(window_depth(), 0);
}

TEST_F(CupsPrintNeedsCiCupsSetup, LineOfNearlyEightyColumnsStaysOneLine) {
    // 79 columns: the printer's own line break comes only at 80.
    std::string wide = "Anfang" + std::string(66, 'x') + "Schluss";
    print_lines({"", wide}, false, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0);
    ASSERT_EQ(errors.last_error_code, 0) << errors.error_message;
    std::vector<std::string> lines = non_empty_lines(pdf_page_text(1, "Anfang"));
    ASSERT_EQ(lines.size(), 1u) << pdf_page_text(1, "Anfang");
    EXPECT_EQ(lines[0], wide);
}
