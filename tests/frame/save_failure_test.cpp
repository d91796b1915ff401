// The one rule for a failed save, through every document that has one: the
// page editor, the chapter titles, the settings and a card. The first
// failure is told and the document stays open; the second puts the text
// into a rescue file named in a box; when no rescue file takes it either,
// the box shows the rescue's own error and the question follows, whose
// first answer goes on editing and whose second gives the text up.
#include <gtest/gtest.h>

#include <functional>

#include "cards/record.h"
#include "cards/view.h"
#include "editor/editor.h"
#include "frame/frame.h"
#include "frame/frame_fixture.h"
#include "notebook/notebook.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "settings/settings.h"

namespace {

class SaveFailure : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        const char* tmp = getenv("TMPDIR");
        had_tmp = tmp != nullptr;
        if (had_tmp) saved_tmp = tmp;
    }
    void TearDown() override {
        if (had_tmp) setenv("TMPDIR", saved_tmp.c_str(), 1);
        else unsetenv("TMPDIR");
        FrameTest::TearDown();
    }
    // A file where each rescue place would be, so that no rescue file can be made.
    void block_rescue_places() {
        put(root + "/blocked", "");
        setenv("XDG_STATE_HOME", (root + "/blocked/state").c_str(), 1);
        setenv("HOME", (root + "/blocked").c_str(), 1);
        setenv("TMPDIR", (root + "/blocked").c_str(), 1);
    }
    void free_rescue_places() {
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        setenv("HOME", (root + "/user").c_str(), 1);
        unsetenv("TMPDIR");
    }
    // The text of the newest rescue file, "" when there is none.
    std::string rescued() {
        std::vector<std::string> names = listing(root + "/state/gedan");
        return names.empty() ? "" : get(root + "/state/gedan/" + names.back());
    }
    // Runs the document; false when it stopped waiting for a key.
    static bool run(const std::function<void()>& document) {
        try {
            document();
            return true;
        } catch (const HeadlessScriptExhausted&) {
            return false;
        }
    }
    static std::string card_record(const std::string& date, const std::string& text) {
        Card c;
        c.date = date;
        c.text_lines[0] = text;
        std::string r(card_record_size, ' ');
        encode_card(c, r.data());
        return r;
    }

    bool had_tmp = false;
    std::string saved_tmp;
};

std::vector<Key> typed(const std::string& text) {
    std::vector<Key> ks;
    for (char c : text) ks.push_back(Key{uint8_t(c), 0});
    return ks;
}

// A document of the program with a save, and how a test works it.
struct Document {
    const char* name;
    const char* file;             // in the data directory
    std::string old_bytes;        // what it holds before
    std::vector<Key> change;      // opens the text and changes it
    std::vector<Key> leave;       // leaves it, which saves
    std::string open_again;       // on the screen while the document is open, CP437
    std::string text;             // of the change, in the rescue file
    std::function<void()> start;  // the module
};

// After the change, the keys of one step: L leaves (a save), E closes a
// box, w and v answer the question.
struct Step {
    const char* what;
    bool rescue_blocked;
    std::string keys;
    std::vector<std::string> shown;  // UTF-8
    bool open_again = false;         // the document is open again, no box over it
    bool rescued = false;            // the rescue file holds the text
    bool closes = false;             // the document is done with
};

TEST_F(SaveFailure, EveryDocumentFollowsTheOneRuleThroughTheFirstSecondAndThirdFailure) {
    const std::vector<Document> documents = {
        {"page editor",
         "AT.N1",
         "alt\r\n",
         typed("neu "),
         {keys::esc},
         "/ 1 / 18",
         "neu alt",
         [] {
             std::vector<std::string> doc;
             OutputProfile p = notebook_profile();
             run_page_editor("C:\\AT.N1", "1. Test", doc, 18, 15, 66, 2, 2, 0x19, 0x1F, 0x1B, p);
         }},
        {"chapter titles",
         "AT.N0",
         " 2\r\nAlt\r\n",
         [] {
             std::vector<Key> ks = {Key{'K', letter_scan('K')}};
             for (Key k : typed("Neu")) ks.push_back(k);
             ks.push_back(keys::esc);
             return ks;
         }(),
         {keys::esc},
         "Kapitelbezeichnungen",
         "NeuAlt",
         [] {
             OutputProfile p = notebook_profile();
             run_notebook_menu("C:\\AT", 0x1A, 0x1F, 0x1E, p);
         }},
        {"settings",
         "GEDANKEN.DRK",
         "72\r\n",
         {Key{'6', 7}, Key{'0', 11}},
         {keys::f10},
         "BlattL\x84nge",
         "60",
         [] { run_settings_form(4); }},
        {"card",
         "GEDANKEN.TEL",
         card_record("01.01.1994", "alt"),
         {Key{'a', 30}, Key{'x', 0}},
         {keys::esc},
         "\xB3Quit\xB3",
         "xalt",
         [] {
             OutputProfile p = card_file_profile();
             colours_grey(6, 2);
             card_view(p);
         }},
    };
    const std::vector<Step> steps = {
        {"first failure: told", false, "L", {" FEHLER ", "Die Diskette ist voll!"}},
        {"first failure: the document stays open", false, "LE", {}, true},
        {"second failure: the text in a rescue file, named", false, "LEL", {"Der Text steht jetzt in:"}, false, true},
        {"second failure, no rescue: both errors told",
         true,
         "LEL",
         {"Die Diskette ist voll!", "Auch eine Rettungsdatei ging nicht:", "Der Zugriff ist gesperrt!"}},
        {"... then the question", true, "LELE", {"Weiter bearbeiten", "Text verwerfen (Textverlust)"}},
        {"the first answer goes on editing", true, "LELEw", {}, true},
        {"a third failure asks again", true, "LELEwLE", {"Text verwerfen (Textverlust)"}},
        {"the second answer gives the text up", true, "LELEv", {}, false, false, true},
    };
    for (const Document& d : documents) {
        for (const Step& s : steps) {
            const std::string what = std::string(d.name) + ", " + s.what;
            for (const std::string& name : listing(home)) std::remove((home + "/" + name).c_str());
            std::filesystem::remove_all(root + "/state");
            write_file(d.file, d.old_bytes);
            if (s.rescue_blocked) block_rescue_places();
            else free_rescue_places();
            headless_push_keys(d.change);
            for (char k : std::string(s.keys)) {
                if (k == 'L') headless_push_keys(d.leave);
                else if (k == 'E') headless_push_key(keys::esc);
                else headless_push_key(Key{uint8_t(k), letter_scan(char(k - 'a' + 'A'))});
            }
            dos_inject_write_fault(ENOSPC, 100);
            bool closed = run(d.start);
            dos_inject_write_fault(0);
            std::string screen = headless_dump();
            EXPECT_EQ(closed, s.closes) << what << "\n" << screen;
            for (const std::string& text : s.shown)
                EXPECT_NE(screen.find(text), std::string::npos) << what << ": " << text << "\n" << screen;
            if (s.open_again) {
                EXPECT_TRUE(screen_has(d.open_again)) << what << "\n" << screen;
                EXPECT_EQ(screen.find(" FEHLER "), std::string::npos) << what << "\n" << screen;
                EXPECT_EQ(screen.find("ACHTUNG"), std::string::npos) << what << "\n" << screen;
            }
            if (s.rescue_blocked || !s.rescued) EXPECT_EQ(rescued(), "") << what;
            else EXPECT_NE(rescued().find(d.text), std::string::npos) << what << "\n" << rescued();
            EXPECT_EQ(read_file(d.file), d.old_bytes) << what;
            close_everything_open();
            flush_keyboard();
            headless_reset();
            toolkit_open();
        }
    }
}

}  // namespace
