// Terminal bytes to PC keys, one table per terminal family, and the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keydecode.h"

namespace {

// An empty key list means that no key event came out; other events may still have, because keys_of
// leaves them out.
struct KeyCase {
    std::string bytes;
    std::vector<Key> keys;
};

// Goes over the bytes as unsigned char: with a signed char, bytes from 0x80 up would be negative
// and fall in the wrong range. The number after \x is decimal, so 0x7f is shown as \x127.
std::string shown(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == 0x1b) s += "ESC";
        else if (c < 0x20 || c >= 0x7f) s += "\\x" + std::to_string(c);
        else s += char(c);
    }
    return s;
}

// Lists are compared as text, so order and number of keys count, and a failure shows both parts of
// each key: F(1) reads (0,59).
std::string shown(const std::vector<Key>& ks) {
    std::string s;
    for (Key k : ks) s += "(" + std::to_string(k.ascii) + "," + std::to_string(k.scan) + ")";
    return s;
}

// The caller owns the decoder, so added sequences and other state last from one call to the next.
// Mouse and refused events are dropped here without a trace; a test that cares about them must
// look at the events themselves.
std::vector<Key> keys_of(KeyDecoder& d, const std::string& bytes) {
    std::vector<Key> out;
    for (const InputEvent& ev : keydecode_all(d, bytes))
        if (ev.kind == InputEvent::key_event) out.push_back(ev.key);
    return out;
}

void check_table(const std::vector<KeyCase>& table) {
    for (const KeyCase& c : table) {
        // A new decoder for each row, so that no row depends on what the one before it left
        // behind.
        KeyDecoder d;
        keydecode_init(d);
        EXPECT_EQ(shown(keys_of(d, c.bytes)), shown(c.keys)) << "bytes " << shown(c.bytes);
    }
}

// Function keys have no character, only a scan code: F1 is 59 and F10 is 68. The sum holds for 1
// to 10 only, as the BIOS codes of F11 and F12 do not follow on.
constexpr Key F(int n) { return Key{0, uint8_t(58 + n)}; }

TEST(KeyDecode, XtermSequences) {
    // The parameter after the semicolon is 1 plus Shift 1, Alt 2, Ctrl 4: so 5 is Ctrl, 3 is Alt
    // and 2 is Shift. With F1 that gives separate scan codes, 84 for Shift and 94 for Ctrl, and
    // Ctrl+F5 is 94 + 4 = 98. The two rows with 97 carry the character code of 'a' itself, once
    // with Ctrl and once with Alt.
    check_table({
        {"\x1bOP", {F(1)}},
        {"\x1bOQ", {F(2)}},
        {"\x1bOR", {F(3)}},
        {"\x1bOS", {F(4)}},
        {"\x1b[15~", {F(5)}},
        {"\x1b[17~", {F(6)}},
        {"\x1b[18~", {F(7)}},
        {"\x1b[19~", {F(8)}},
        {"\x1b[20~", {F(9)}},
        {"\x1b[21~", {F(10)}},
        {"\x1b[A", {keys::up}},
        {"\x1b[B", {keys::down}},
        {"\x1b[C", {keys::right}},
        {"\x1b[D", {keys::left}},
        {"\x1bOA", {keys::up}},
        {"\x1bOD", {keys::left}},
        {"\x1b[H", {keys::home}},
        {"\x1b[F", {keys::end}},
        {"\x1bOH", {keys::home}},
        {"\x1bOF", {keys::end}},
        {"\x1b[2~", {keys::ins}},
        {"\x1b[3~", {keys::del}},
        {"\x1b[5~", {keys::pgup}},
        {"\x1b[6~", {keys::pgdn}},
        {"\x1b[6;5~", {keys::ctrl_pgdn}},
        {"\x1b[5;5~", {keys::ctrl_pgup}},
        {"\x1b[1;5F", {keys::ctrl_end}},
        {"\x1b[1;5H", {keys::ctrl_home}},
        {"\x1b[1;5D", {Key{0, 115}}},
        {"\x1b[1;5C", {Key{0, 116}}},
        {"\x1b[1;3A", {Key{0, 152}}},
        {"\x1b[1;2A", {keys::up}},  // Shift+Up is plain Up
        {"\x1b[1;2P", {Key{0, 84}}},
        {"\x1b[1;5P", {Key{0, 94}}},
        {"\x1b[15;5~", {Key{0, 98}}},
        {"\x1b[21;3~", {Key{0, 113}}},
        {"\x1b[Z", {Key{0, 15}}},
        {"\x1b[27;5;97~", {Key{1, 30}}},
        {"\x1b[97;3u", {Key{0, 30}}},
        {"\x1b[I\x1b[O", {}},  // focus reports mean nothing here
    });
}

TEST(KeyDecode, LinuxConsoleSequences) {
    // The console puts a second bracket before the letter of F1 to F5. An unknown letter there
    // must go with its sequence: if the decoder stopped at the second bracket, the Z would come
    // out as a typed letter.
    check_table({
        {"\x1b[[A", {F(1)}},
        {"\x1b[[B", {F(2)}},
        {"\x1b[[C", {F(3)}},
        {"\x1b[[D", {F(4)}},
        {"\x1b[[E", {F(5)}},
        {"\x1b[17~", {F(6)}},
        {"\x1b[1~", {keys::home}},
        {"\x1b[4~", {keys::end}},
        {"\x1b[[Z", {}},
    });
}

TEST(KeyDecode, RxvtSequences) {
    // Here Ctrl is marked by a final ^ in place of ~, or by a small letter after ESC O. A small
    // letter after ESC [ is Shift, which is dropped: ESC [ a is plain Up. The Ctrl arrows must
    // give the same 115 and 116 as the xterm forms.
    check_table({
        {"\x1b[11~", {F(1)}},
        {"\x1b[14~", {F(4)}},
        {"\x1b[7~", {keys::home}},
        {"\x1b[8~", {keys::end}},
        {"\x1b[7^", {keys::ctrl_home}},
        {"\x1b[8^", {keys::ctrl_end}},
        {"\x1b[5^", {keys::ctrl_pgup}},
        {"\x1b[6^", {keys::ctrl_pgdn}},
        {"\x1b[a", {keys::up}},
        {"\x1bOd", {Key{0, 115}}},
        {"\x1bOc", {Key{0, 116}}},
    });
}

TEST(KeyDecode, ScreenAndTmuxSequences) {
    // The last two rows are the keypad in application mode, where the letter is the character plus
    // 0x40: k is 0x6B, so '+' is 0x2B. The plus takes scan code 13, that of the key in the main
    // block.
    check_table({
        {"\x1b[1~", {keys::home}},
        {"\x1b[4~", {keys::end}},
        {"\x1bOP", {F(1)}},
        {"\x1b[6;5~", {keys::ctrl_pgdn}},
        {"\x1b[1;5F", {keys::ctrl_end}},
        {"\x1bOM", {keys::enter}},
        {"\x1bOk", {Key{'+', 13}}},
    });
}

TEST(KeyDecode, CharactersWithoutACp437ByteTakeTheImportsNearestOrAreRefused) {
    // No kinds at all means the character vanishes silently, while refused is an event of its own.
    // Where the replacement is longer than one character, the key holds the first and text the
    // whole: the euro sign gives E and EUR. Where it is one character, text stays empty. \x94 and
    // \x81 are ö and ü in CP437, the nearest to the Hungarian long vowels.
    struct Case {
        std::string utf8;
        std::vector<InputEvent::Kind> kinds;
        std::string first;  // the key's characters
        std::string text;   // several characters that go in together
    };
    const std::vector<Case> cases = {
        {"„", {InputEvent::key_event}, "\"", ""},
        {"“", {InputEvent::key_event}, "\"", ""},
        {"‚", {InputEvent::key_event}, "'", ""},
        {"–", {InputEvent::key_event}, "-", ""},
        {"—", {InputEvent::key_event}, "-", ""},
        {"ő", {InputEvent::key_event}, "\x94", ""},
        {"ű", {InputEvent::key_event}, "\x81", ""},
        {"č", {InputEvent::key_event}, "c", ""},
        {"€", {InputEvent::key_event}, "E", "EUR"},
        {"…", {InputEvent::key_event}, ".", "..."},
        {"日", {InputEvent::refused}, "", ""},
        {"😀", {InputEvent::refused}, "", ""},
        {"►", {InputEvent::refused}, "", ""},           // its byte would read as Ctrl+P
        {"\u200B", {}, "", ""},                         // zero width: nothing
        {"e\u0301", {InputEvent::key_event}, "e", ""},  // the accent goes, the letter stays
    };
    for (const Case& c : cases) {
        KeyDecoder d;
        keydecode_init(d);
        std::vector<InputEvent> events = keydecode_all(d, c.utf8);
        std::vector<InputEvent::Kind> kinds;
        for (const InputEvent& ev : events) kinds.push_back(ev.kind);
        // Kinds are compared as a whole list, so an extra event fails too, such as one for the
        // combining accent after the e.
        EXPECT_EQ(kinds, c.kinds) << c.utf8;
        // Rows that expect nothing or a refusal end here: there may be no first event to index,
        // and without a key its fields say nothing.
        if (events.empty() || events[0].kind != InputEvent::key_event) continue;
        EXPECT_EQ(std::string(1, char(events[0].key.ascii)), c.first) << c.utf8;
        EXPECT_EQ(events[0].text, c.text) << c.utf8;
    }
}

TEST(KeyDecode, ControlBytesAndText) {
    check_table({
        {"\x7f", {keys::backspace}},
        {"\x08", {keys::backspace}},
        {"\t", {keys::tab}},
        {"\r", {keys::enter}},
        {" ", {keys::space}},
        {"\x01", {Key{1, 30}}},
        {"\x17", {Key{23, 17}}},
        {"\x13", {Key{19, 31}}},
        {"a", {Key{'a', 30}}},
        {"A", {Key{'A', 30}}},
        {"1", {Key{'1', 2}}},
        {"?", {Key{'?', 53}}},
        {"\xc3\xa4", {Key{0x84, 0}}},      // ä
        {"\xc3\x9f", {Key{0xE1, 0}}},      // ß
        {"\xe2\x94\x80", {Key{0xC4, 0}}},  // ─
        {"\xe2\x96\xba", {}},              // ► would read as Ctrl+P
        {"\xff\x80", {}},                  // stray bytes
        {"\xc3", {}},                      // cut off at the end
        {"\xe0\x80\x80", {}},              // overlong
        {"\xed\xa0\x80", {}},              // surrogate
        {"\xc3x", {Key{'x', 45}}},         // broken sequence, then a letter
        {std::string("\0", 1), {}},
    });
}

TEST(KeyDecode, EscapeAndAlt) {
    // Esc followed by a letter or digit is Alt: no character, just the scan code, the same for D
    // as for d. Alt with digits runs from 120 for 1 to 129 for 0. Esc before Enter stays two keys.
    // Some literals are split because C++ would read a D or a digit after \x1b as part of the hex
    // number. The last row checks that each sequence ends exactly where the next begins.
    check_table({
        {"\x1b", {keys::esc}},
        {"\x1b\x1b", {keys::esc, keys::esc}},
        {"\x1bw", {Key{0, 17}}},
        {"\x1b"
         "D",
         {Key{0, 32}}},
        {"\x1bx", {Key{0, 45}}},
        {"\x1bn", {Key{0, 49}}},
        {"\x1b"
         "1",
         {Key{0, 120}}},
        {"\x1b"
         "0",
         {Key{0, 129}}},
        {"\x1b\r", {keys::esc, keys::enter}},
        {"\x1b[", {keys::esc, Key{'[', 26}}},  // nothing followed: Esc, then the bracket
        {"\x1bOP\x1b[6;5~a\r", {F(1), keys::ctrl_pgdn, Key{'a', 30}, keys::enter}},
    });
}

// Sequences arriving in pieces wait for the rest while more may come.
TEST(KeyDecode, IncompleteSequencesWaitForMore) {
    // One cut for each kind of input: a bare Esc, parameters, the console's double bracket, both
    // mouse forms, and UTF-8 characters of two and three bytes.
    const std::vector<std::string> prefixes = {"\x1b",       "\x1b[",   "\x1b[6;5", "\x1bO",   "\x1b[[",
                                               "\x1b[<0;10", "\x1b[M!", "\xc3",     "\xe2\x94"};
    for (const std::string& p : prefixes) {
        KeyDecoder d;
        keydecode_init(d);
        InputEvent ev;
        // A return of 0 means that no byte was used: the caller keeps them all and calls again
        // with more appended. The true says that more may come.
        EXPECT_EQ(keydecode_next(d, reinterpret_cast<const uint8_t*>(p.data()), p.size(), true, ev), 0u)
            << "bytes " << shown(p);
    }
}

TEST(KeyDecode, JunkSequencesAreSwallowedWithoutHarm) {
    // One decoder for all three inputs, so anything the junk leaves behind would show in the next
    // result.
    KeyDecoder d;
    keydecode_init(d);
    std::string junk = "\x1b[" + std::string(200, '1') + "~a";
    EXPECT_EQ(shown(keys_of(d, junk)), shown({Key{'a', 30}})) << "an endless parameter list";
    // The number does not fit in 64 bits; it must not wrap round into the number of a real key.
    EXPECT_EQ(shown(keys_of(d, "\x1b[99999999999999999999;5~b")), shown({Key{'b', 48}}));
    // The sequence is given up, but the control byte is not swallowed with it: it still arrives as
    // Ctrl+A.
    EXPECT_EQ(shown(keys_of(d, "\x1b[1;5\x01")), shown({Key{1, 30}})) << "a control byte ends a sequence";
}

TEST(KeyDecode, TerminalDescriptionSequences) {
    KeyDecoder d;
    keydecode_init(d);
    // This one begins like Alt+X, which makes ESC X ambiguous until the next byte is seen.
    keydecode_add(d, "\x1bX1", F(1));
    keydecode_add(d, "\x1b[99z", keys::ctrl_pgdn);
    keydecode_add(d, "\x7f", keys::del);  // single bytes keep their meaning
    EXPECT_EQ(shown(keys_of(d, "\x1bX1")), shown({F(1)}));
    EXPECT_EQ(shown(keys_of(d, "\x1b[99z")), shown({keys::ctrl_pgdn}));
    EXPECT_EQ(shown(keys_of(d, "\x7f")), shown({keys::backspace}));
    InputEvent ev;
    const uint8_t prefix[] = {0x1b, 'X'};
    EXPECT_EQ(keydecode_next(d, prefix, 2, true, ev), 0u) << "a prefix of a known sequence waits";
    // The same two bytes, now with nothing to follow, are both used. This call fills the event
    // checked next.
    EXPECT_EQ(keydecode_next(d, prefix, 2, false, ev), 2u);
    EXPECT_EQ(shown({ev.key}), shown({Key{0, 45}})) << "and is Alt+X when nothing follows";
}

struct MouseCase {
    std::string bytes;
    InputEvent::MouseAction action;
    // Rows and columns count from 1. Buttons are 1 left, 2 middle, 3 right, 4 wheel up and 5 wheel
    // down. The held value is a set of bits after the event, 1 for left and 2 for right, so both
    // together are 3.
    int row, col, button, held;
};

TEST(KeyDecode, MouseReportsTrackTheHeldButtons) {
    // The order of the rows matters, as each starts with the buttons the last one left held. In
    // the < form the column comes before the row, M is a press and m a release, and 32 added to
    // the code marks motion: 35 is motion with no button. The older form has three bytes, each 32
    // too high, so ! is 1. Its release code, # or 3, names no button; the left one is expected
    // because it was held.
    const std::vector<MouseCase> table = {
        {"\x1b[<0;10;5M", InputEvent::press, 5, 10, 1, 1},
        {"\x1b[<32;11;5M", InputEvent::motion, 5, 11, 0, 1},
        {"\x1b[<2;11;5M", InputEvent::press, 5, 11, 3, 3},
        {"\x1b[<0;12;6m", InputEvent::release, 6, 12, 1, 2},
        {"\x1b[<2;12;6m", InputEvent::release, 6, 12, 3, 0},
        {"\x1b[<35;1;1M", InputEvent::motion, 1, 1, 0, 0},
        {"\x1b[<1;80;50M", InputEvent::press, 50, 80, 2, 0},  // middle: not a held bit
        {"\x1b[M !!", InputEvent::press, 1, 1, 1, 1},         // X10: left at 1,1
        {"\x1b[M#!!", InputEvent::release, 1, 1, 1, 0},
        {"\x1b[<64;5;7M", InputEvent::wheel, 7, 5, 4, 0},  // a notch up
        {"\x1b[<65;5;7M", InputEvent::wheel, 7, 5, 5, 0},  // and down
        {"\x1b[<0;9;9M", InputEvent::press, 9, 9, 1, 1},
        {"\x1b[<65;9;9M", InputEvent::wheel, 9, 9, 5, 1},  // turned with the left button held
        {"\x1b[<0;9;9m", InputEvent::release, 9, 9, 1, 0},
        {"\x1b[Ma!!", InputEvent::wheel, 1, 1, 5, 0},  // X10: 97 - 32 = 65, down
    };
    KeyDecoder d;
    keydecode_init(d);  // one decoder: the held state carries over
    for (const MouseCase& c : table) {
        auto evs = keydecode_all(d, c.bytes);
        // Stops the whole test: the first event is read next, and later rows would start from the
        // wrong held state.
        ASSERT_EQ(evs.size(), 1u) << shown(c.bytes);
        const InputEvent& ev = evs[0];
        EXPECT_EQ(ev.kind, InputEvent::mouse_event) << shown(c.bytes);
        EXPECT_EQ(ev.action, c.action) << shown(c.bytes);
        EXPECT_EQ(ev.row, c.row) << shown(c.bytes);
        EXPECT_EQ(ev.col, c.col) << shown(c.bytes);
        // The button of a motion event is not part of the check; the 0 in the table only fills the
        // place.
        if (c.action != InputEvent::motion) {
            EXPECT_EQ(ev.button, c.button) << shown(c.bytes);
        }
        EXPECT_EQ(ev.buttons, c.held) << shown(c.bytes);
    }
    EXPECT_TRUE(keydecode_all(d, "\x1b[<66;5;5M\x1b[<67;5;5M").empty()) << "sideways means nothing";
    EXPECT_TRUE(keydecode_all(d, "\x1b[<64;5;5m").empty()) << "nor a wheel release";
    EXPECT_TRUE(keydecode_all(d, "\x1b[<0;5M").empty()) << "a report without a row";
}

// The bytes arriving in reads as the backend gets them: each read decoded as
// far as it goes while more may come, the rest once nothing more comes.
struct Reads {
    // Keys from all reads in one list, so a byte of an answer that leaks out as a key shows up
    // here.
    std::vector<Key> keys;
    std::vector<std::string> versions;  // XTVERSION answers, in order
    int attributes = 0;                 // DA1 answers
};

Reads decode_reads(const std::vector<std::string>& reads) {
    KeyDecoder d;
    keydecode_init(d);
    Reads out;
    // Bytes read but not yet used. A sequence cut by the end of a read stays here until the next
    // read is appended.
    std::string pending;
    auto take = [&](bool more) {
        while (!pending.empty()) {
            // A new event for each step, so a step that makes no key cannot count the previous key
            // again.
            InputEvent ev;
            size_t used = keydecode_next(d, reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), more, ev);
            if (used == 0) return;
            pending.erase(0, used);
            // Looked at after every step, not once per read, since one read may hold several
            // answers. An answer must last for one step only, or the next key would count it
            // again.
            if (d.answer == TermAnswer::version) out.versions.push_back(d.version);
            if (d.answer == TermAnswer::attributes) ++out.attributes;
            if (ev.kind == InputEvent::key_event) out.keys.push_back(ev.key);
        }
    };
    for (const std::string& r : reads) {
        pending += r;
        take(true);
    }
    // Settles what was held back: ESC P on its own may open an answer while more can come, and
    // only now is it Alt+P.
    take(false);
    return out;
}

struct AnswerCase {
    const char* what;
    // Each string is one read, so the places where the strings are cut are part of the case.
    std::vector<std::string> reads;
    std::vector<std::string> versions;
    int attributes;
    std::vector<Key> keys;
};

TEST(KeyDecode, TerminalAnswersAreDroppedAcrossReadsAndNoByteBecomesAKey) {
    // ESC P is both Alt+Shift+P and the opening of a version answer, so the rows check that
    // neither hides the other. In the endless text the decoder takes the opening and 128
    // characters before it gives up; the other 300 - 128 = 172 come out as keys, and no version is
    // reported.
    const Key a{'a', 30}, alt_p{0, 25};
    const std::vector<AnswerCase> table = {
        {"xterm in one read", {"\x1bP>|XTerm(390)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}, {"XTerm(390)"}, 1, {}},
        {"tmux split everywhere", {"\x1bP", ">", "|tm", "ux 3.3a\x1b", "\\\x1b[", "?1;2", "c"}, {"tmux 3.3a"}, 1, {}},
        {"keys around the answers", {"a\x1bP>|tmux 3.5a\x1b\\a\x1b[?1;2ca"}, {"tmux 3.5a"}, 1, {a, a, a}},
        {"ended by BEL",
         {"\x1bP>|foot(1.13.1)\x07"
          "a"},
         {"foot(1.13.1)"},
         0,
         {a}},
        {"attributes only", {"\x1b[?6", "2;22c", "a"}, {}, 1, {a}},
        {"an attributes answer cut off by the end of input", {"\x1b[?62;2"}, {}, 0, {}},
        {"Alt+Shift+P is still a key", {"\x1bP"}, {}, 0, {alt_p}},
        {"Alt+Shift+P, then a letter", {"\x1bPa"}, {}, 0, {alt_p, a}},
        {"a version text that never ends lets keys through again",
         {"\x1bP>|" + std::string(300, 'x')},
         {},
         0,
         std::vector<Key>(300 - 128, Key{'x', 45})},
    };
    for (const AnswerCase& c : table) {
        Reads got = decode_reads(c.reads);
        EXPECT_EQ(shown(got.keys), shown(c.keys)) << c.what;
        EXPECT_EQ(got.versions, c.versions) << c.what;
        EXPECT_EQ(got.attributes, c.attributes) << c.what;
    }
}

TEST(KeyDecode, KeyForCp437) {
    // Bytes 13, 8, 9 and 27 give the named keys, not Ctrl with a letter; 26 has no such key and is
    // Ctrl+Z. A byte above ASCII keeps its value with scan code 0, and 0 is no key at all.
    const std::vector<std::pair<uint8_t, Key>> table = {
        {13, keys::enter},   {8, keys::backspace}, {9, keys::tab},    {27, keys::esc},
        {' ', keys::space},  {1, Key{1, 30}},      {26, Key{26, 44}}, {'z', Key{'z', 44}},
        {'M', Key{'M', 50}}, {0x8E, Key{0x8E, 0}}, {0, keys::none},
    };
    for (const auto& [ch, key] : table) EXPECT_EQ(shown({key_for_cp437(ch)}), shown({key})) << "byte " << int(ch);
}

}  // namespace
