// The MML parser: note numbers and frequencies, lengths, dots, articulation,
// octave steps, rests, state carried between strings, and the signal strings.
#include "platform/devices/mml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kHz = 0.01;  // frequencies are compared to the hundredth
constexpr double kSec = 1e-9;

struct Ev {
    double freq;
    double on;
    double off;
};

void expect_events(const std::string& label, const std::vector<NoteEvent>& got, const std::vector<Ev>& want) {
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].frequency, want[i].freq, kHz) << label << " event " << i;
        EXPECT_NEAR(got[i].sound_seconds, want[i].on, kSec) << label << " event " << i;
        EXPECT_NEAR(got[i].silent_seconds, want[i].off, kSec) << label << " event " << i;
    }
}

TEST(MmlFrequency, KnownNotes) {
    struct Case {
        int n;
        double hz;
    };
    const std::vector<Case> cases = {
        {34, 440.0}, {37, 523.25}, {1, 65.41}, {22, 220.0}, {58, 1760.0}, {84, 7902.13}, {46, 880.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(mml_note_frequency(c.n), c.hz, kHz) << "note " << c.n;
}

// Default state T120 O4 L4 MN: a quarter lasts 0.5 s, 7/8 of it sounds.
TEST(MmlParse, SingleCommands) {
    struct Case {
        std::string text;
        std::vector<Ev> want;
    };
    const std::vector<Case> cases = {
        {"A", {{1760.0, 0.4375, 0.0625}}},
        {"O2A", {{440.0, 0.4375, 0.0625}}},
        {"O3C", {{523.25, 0.4375, 0.0625}}},
        {"o2 a", {{440.0, 0.4375, 0.0625}}},
        {"  O 2  A  ", {{440.0, 0.4375, 0.0625}}},
        {"O2A+", {{466.16, 0.4375, 0.0625}}},
        {"O2A#", {{466.16, 0.4375, 0.0625}}},
        {"O2A-", {{415.30, 0.4375, 0.0625}}},
        {"O2E+", {{349.23, 0.4375, 0.0625}}},
        {"O2C-", {{246.94, 0.4375, 0.0625}}},
        {"O2A8", {{440.0, 0.21875, 0.03125}}},
        {"O2A+8", {{466.16, 0.21875, 0.03125}}},
        {"O2A.", {{440.0, 0.65625, 0.09375}}},
        {"O2A..", {{440.0, 0.765625, 0.109375}}},
        {"O2A2.", {{440.0, 1.3125, 0.1875}}},
        {"L8O2A", {{440.0, 0.21875, 0.03125}}},
        {"L8O2A2", {{440.0, 0.875, 0.125}}},
        {"L64O2A", {{440.0, 0.02734375, 0.00390625}}},
        {"T60O2A", {{440.0, 0.875, 0.125}}},
        {"T255L1O2A", {{440.0, 0.8235294118, 0.1176470588}}},
        {"T32O2A", {{440.0, 1.640625, 0.234375}}},
        {"MLO2A", {{440.0, 0.5, 0.0}}},
        {"MSO2A", {{440.0, 0.375, 0.125}}},
        {"MSMNO2A", {{440.0, 0.4375, 0.0625}}},
        {"MBO2A", {{440.0, 0.4375, 0.0625}}},
        {"MFO2A", {{440.0, 0.4375, 0.0625}}},
        {"mlo2a", {{440.0, 0.5, 0.0}}},
        {"O2<A", {{220.0, 0.4375, 0.0625}}},
        {"O2>A", {{880.0, 0.4375, 0.0625}}},
        {"O0<A", {{110.0, 0.4375, 0.0625}}},
        {">>>>>>>>>A", {{7040.0, 0.4375, 0.0625}}},
        {"<<<<<<<<<A", {{110.0, 0.4375, 0.0625}}},
        {"P4", {{0.0, 0.0, 0.5}}},
        {"P8.", {{0.0, 0.0, 0.375}}},
        {"L2P", {{0.0, 0.0, 1.0}}},
        {"MLP4", {{0.0, 0.0, 0.5}}},
        {"N34", {{440.0, 0.4375, 0.0625}}},
        {"N1", {{65.41, 0.4375, 0.0625}}},
        {"L8N46", {{880.0, 0.21875, 0.03125}}},
        {"N0", {{0.0, 0.0, 0.5}}},
        {"N34.", {{440.0, 0.65625, 0.09375}}},
    };
    for (const Case& c : cases) expect_events(c.text, mml_parse(c.text), c.want);
}

// Out-of-range and malformed values keep the old value; unknown characters
// are skipped; nothing crashes.
TEST(MmlParse, MalformedInputKeepsOldValues) {
    struct Case {
        std::string text;
        std::vector<Ev> want;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"X", {}},
        {"Z!?;=", {}},
        {">>>>>>>>>", {}},
        {"M", {}},
        {"MX", {}},
        {"T", {}},
        {"T999O2A", {{440.0, 0.4375, 0.0625}}},
        {"T31O2A", {{440.0, 0.4375, 0.0625}}},
        {"T256O2A", {{440.0, 0.4375, 0.0625}}},
        {"T99999999999999999999O2A", {{440.0, 0.4375, 0.0625}}},
        {"L0O2A", {{440.0, 0.4375, 0.0625}}},
        {"L65O2A", {{440.0, 0.4375, 0.0625}}},
        {"LO2A", {{440.0, 0.4375, 0.0625}}},
        {"O9A", {{1760.0, 0.4375, 0.0625}}},
        {"O7A", {{1760.0, 0.4375, 0.0625}}},
        {"OA", {{1760.0, 0.4375, 0.0625}}},
        {"O2A0", {{440.0, 0.4375, 0.0625}}},
        {"O2A65", {{440.0, 0.4375, 0.0625}}},
        {"P0", {{0.0, 0.0, 0.5}}},
        {"P99", {{0.0, 0.0, 0.5}}},
        {"N85", {}},
        {"N", {}},
        {"XO2A", {{440.0, 0.4375, 0.0625}}},
        {std::string("O2\0A", 4), {{440.0, 0.4375, 0.0625}}},
        {"..O2A", {{440.0, 0.4375, 0.0625}}},
        {"+-#", {}},
    };
    for (const Case& c : cases) expect_events("\"" + c.text + "\"", mml_parse(c.text), c.want);
}

// Random command soup: every event stays a playable note or rest.
TEST(MmlParse, RandomInputGivesSaneEvents) {
    const std::string alphabet = "ABCDEFGNOPTLMSXabcdefgmnlostp0123456789 .+#-<>;=\x01\xff";
    std::mt19937 gen(1234);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        size_t n = gen() % 40;
        for (size_t i = 0; i < n; ++i) text += alphabet[gen() % alphabet.size()];
        MmlState state;
        std::vector<NoteEvent> events;
        mml_parse(text, state, events);
        mml_parse(text, state, events);
        EXPECT_GE(state.tempo, 32) << text;
        EXPECT_LE(state.tempo, 255) << text;
        EXPECT_GE(state.octave, 0) << text;
        EXPECT_LE(state.octave, 6) << text;
        EXPECT_GE(state.length, 1) << text;
        EXPECT_LE(state.length, 64) << text;
        for (const NoteEvent& e : events) {
            ASSERT_TRUE(e.frequency == 0.0 || (e.frequency > 60.0 && e.frequency < 8400.0)) << text;
            ASSERT_GE(e.sound_seconds, 0.0) << text;
            ASSERT_GE(e.silent_seconds, 0.0) << text;
            // The longest possible note: L1 at T32 with many dots stays under 15 s.
            ASSERT_LT(e.sound_seconds + e.silent_seconds, 15.0) << text;
        }
    }
}

TEST(MmlParse, StateCarriesAcrossStrings) {
    MmlState state;
    std::vector<NoteEvent> events;
    mml_parse("T 175MB O 2", state, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(state.tempo, 175);
    EXPECT_EQ(state.octave, 2);
    mml_parse("L24MLc+eMNa", state, events);
    mml_parse("P4", state, events);
    EXPECT_EQ(state.length, 24);
    EXPECT_DOUBLE_EQ(state.articulation, 0.875);
    ASSERT_EQ(events.size(), 4u);
    // P4 uses the tempo set two strings earlier.
    EXPECT_NEAR(events[3].silent_seconds, 240.0 / 175 / 4, kSec);
    EXPECT_EQ(events[3].frequency, 0.0);
}

TEST(MmlParse, FreshStateForEveryCall) {
    mml_parse("T32O6L1ML");
    expect_events("after a call that changed everything", mml_parse("A"), {{1760.0, 0.4375, 0.0625}});
}

// The signal strings, each after a prefix of T 175 and O 2 as the program
// plays them. A whole note then lasts 240/175 s.
TEST(MmlParse, SignalStrings) {
    const double w = 240.0 / 175;
    struct Checked {
        size_t index;
        Ev ev;
    };
    struct Case {
        std::string text;
        size_t count;
        double total;
        std::vector<Checked> checked;
    };
    const std::vector<Case> cases = {
        {"L24MLc+eMNa L48<MLb>dMNg",
         6,
         w * (3.0 / 24 + 3.0 / 48),
         {{0, {277.18, w / 24, 0}},
          {2, {440.0, w / 24 * 0.875, w / 24 * 0.125}},
          {3, {246.94, w / 48, 0}},
          {4, {293.66, w / 48, 0}},
          {5, {392.0, w / 48 * 0.875, w / 48 * 0.125}}}},
        {"L24MLL12c+eMNa",
         3,
         w * 3 / 12,
         {{0, {277.18, w / 12, 0}}, {1, {329.63, w / 12, 0}}, {2, {440.0, w / 12 * 0.875, w / 96}}}},
        {"L24MLc+eMNa L48MLc+eMNa",
         6,
         w * (3.0 / 24 + 3.0 / 48),
         {{3, {277.18, w / 48, 0}}, {5, {440.0, w / 48 * 0.875, w / 384}}}},
        {"L24MLea>MNc+< L48MLea>MNc+",
         6,
         w * (3.0 / 24 + 3.0 / 48),
         {{0, {329.63, w / 24, 0}},
          {2, {554.37, w / 24 * 0.875, w / 192}},
          {3, {329.63, w / 48, 0}},
          {5, {554.37, w / 48 * 0.875, w / 384}}}},
        {"L12MLea>MNc+< L24MLea>MNc+",
         6,
         w * (3.0 / 12 + 3.0 / 24),
         {{1, {440.0, w / 12, 0}}, {5, {554.37, w / 24 * 0.875, w / 192}}}},
        {"L32MLeMNa L24MLea>MNd",
         5,
         w * (2.0 / 32 + 3.0 / 24),
         {{0, {329.63, w / 32, 0}}, {1, {440.0, w / 32 * 0.875, w / 256}}, {4, {587.33, w / 24 * 0.875, w / 192}}}},
        {"MLL48ea>MNc+< L24MLea>MNd",
         6,
         w * (3.0 / 48 + 3.0 / 24),
         {{2, {554.37, w / 48 * 0.875, w / 384}}, {5, {587.33, w / 24 * 0.875, w / 192}}}},
        {"MNL32gf+ed L64eMLeMNL16e.",
         7,
         w * (4.0 / 32 + 2.0 / 64 + 1.5 / 16),
         {{0, {392.0, w / 32 * 0.875, w / 256}},
          {1, {369.99, w / 32 * 0.875, w / 256}},
          {5, {329.63, w / 64, 0}},
          {6, {329.63, w / 16 * 1.5 * 0.875, w / 16 * 1.5 * 0.125}}}},
        {"T255mbMNO6L64g", 1, 240.0 / 255 / 64, {{0, {6271.93, 240.0 / 255 / 64 * 0.875, 240.0 / 255 / 512}}}},
        {"MNL64ML cdefgab agfedc",
         13,
         13 * w / 64,
         {{0, {261.63, w / 64, 0}}, {6, {493.88, w / 64, 0}}, {7, {440.0, w / 64, 0}}, {12, {261.63, w / 64, 0}}}},
    };
    for (const Case& c : cases) {
        MmlState state;
        std::vector<NoteEvent> events;
        mml_parse("T 175MB O 2", state, events);
        mml_parse(c.text, state, events);
        ASSERT_EQ(events.size(), c.count) << c.text;
        double total = 0;
        for (const NoteEvent& e : events) total += e.sound_seconds + e.silent_seconds;
        EXPECT_NEAR(total, c.total, 1e-9) << c.text;
        for (const Checked& k : c.checked) {
            const NoteEvent& e = events[k.index];
            EXPECT_NEAR(e.frequency, k.ev.freq, kHz) << c.text << " event " << k.index;
            EXPECT_NEAR(e.sound_seconds, k.ev.on, kSec) << c.text << " event " << k.index;
            EXPECT_NEAR(e.silent_seconds, k.ev.off, kSec) << c.text << " event " << k.index;
        }
    }
}

}  // namespace
