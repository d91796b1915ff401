// Colour schemes: the tables for both displays, the stack, and the menu
// colours handed to the toolkit.
#include "ui/colours.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/globals.h"
#include "menu_fixture.h"
#include "platform/terminal/headless.h"
#include "platform/text/cp437.h"
#include "ui/toolkit/toolkit.h"

namespace {

using ColourSchemes = HeadlessMenuTest;

// One scheme and its expected attribute bytes, with the background in the high hex digit and the
// foreground in the low one: 0x1F is white on blue. Within a scheme text, accent, dim and frame
// share the background. The caption has no field here because it must equal the accent.
struct SchemeCase {
    int scheme;
    int text, accent, dim, frame, bar;
};

TEST_F(ColourSchemes, ColourDisplayTable) {
    const std::vector<SchemeCase> cases = {
        {1, 0x1F, 0x1B, 0x1E, 0x19, 0x0F}, {2, 0x20, 0x21, 0x2A, 0x28, 0x0F},  {3, 0x31, 0x3F, 0x30, 0x3B, 0x0F},
        {4, 0x4F, 0x4B, 0x4A, 0x4C, 0x0F}, {5, 0x5F, 0x5A, 0x5E, 0x5D, 0x0F},  {6, 0x6F, 0x6E, 0x6A, 0x67, 0x0F},
        {8, 0x8B, 0x8F, 0x8E, 0x87, 0x9F}, {14, 0xE0, 0xE4, 0xE2, 0xEF, 0x0F},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.scheme);
        // These have to be variables because set_colour_scheme takes its arguments by reference
        // and can write to them, as the tests of the stack below show.
        int scheme = c.scheme, style = 2, shadow = 2;
        set_colour_scheme(scheme, style, shadow);
        EXPECT_EQ(colours.text_attr, c.text);
        EXPECT_EQ(colours.accent_attr, c.accent);
        EXPECT_EQ(colours.dim_attr, c.dim);
        EXPECT_EQ(colours.frame_attr, c.frame);
        EXPECT_EQ(colours.caption_attr, c.accent);
        EXPECT_EQ(colours.bar_attr, c.bar);
        EXPECT_EQ(colours.help_line_attr, 0xCF);
        EXPECT_EQ(colours.help_hot_attr, 0x4A);
        std::array<int, 15> p = menu_palette();
        // Entries 0 to 6 are filled in below. Entry 7 is the frame style and 9 the shadow; the
        // others repeat the scheme's colours, so for scheme 1 entry 8 is 0x19 and entry 11 is
        // 0x1F.
        std::array<int, 15> expected = {0, 0, 0, 0, 0, 0, 0, 2, c.frame, 2, c.accent, c.text, c.accent, c.bar, c.dim};
        std::array<int, 7> own =
            c.scheme == 8 ? std::array<int, 7>{0xC4, 0x1B, 0x00, 0x1E, 0x1F, 0x1E, 0x6F} : builtin_menu_colours(4);
        for (int i = 0; i < 7; ++i) expected[size_t(i)] = own[size_t(i)];
        EXPECT_EQ(p, expected);
    }
}

TEST_F(ColourSchemes, ShorthandsPickTheirSchemes) {
    struct Shorthand {
        void (*select)(int, int);
        int text;
    };
    const std::vector<Shorthand> cases = {{colours_blue, 0x1F},    {colours_green, 0x20}, {colours_red, 0x4F},
                                          {colours_magenta, 0x5F}, {colours_grey, 0x8B},  {colours_yellow, 0xE0}};
    for (const Shorthand& c : cases) {
        c.select(6, 1);
        EXPECT_EQ(colours.text_attr, c.text);
        EXPECT_EQ(colours.window_style, 6);
        EXPECT_EQ(colours.window_shadow, 1);
    }
}

TEST_F(ColourSchemes, MonochromeGivesOneSetAndRaisesPlainFrames) {
    program.mono_display = true;
    struct StyleCase {
        int style, window_style, menu_style;
    };
    // Style 0 is raised to 1 for windows and menus alike. Style 5 stays 5 for windows but becomes
    // 6 for menus, while 2 and 6 pass unchanged.
    const std::vector<StyleCase> cases = {{0, 1, 1}, {5, 5, 6}, {2, 2, 2}, {6, 6, 6}};
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.style);
        colours_grey(c.style, 2);
        EXPECT_EQ(colours.text_attr, 0x0F);
        EXPECT_EQ(colours.accent_attr, 0x70);
        EXPECT_EQ(colours.dim_attr, 0x07);
        EXPECT_EQ(colours.frame_attr, 0x07);
        EXPECT_EQ(colours.caption_attr, 0x07);
        EXPECT_EQ(colours.bar_attr, 0x70);
        EXPECT_EQ(colours.help_line_attr, 0xF0);
        EXPECT_EQ(colours.help_hot_attr, 0x0F);
        EXPECT_EQ(colours.window_style, c.window_style);
        std::array<int, 15> p = menu_palette();
        // On a monochrome display the first seven menu colours come from built-in set 5, not from
        // set 4 as on a colour display.
        std::array<int, 7> own = builtin_menu_colours(5);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(p[size_t(i)], own[size_t(i)]) << "element " << i;
        EXPECT_EQ(p[7], c.menu_style);
        EXPECT_EQ(p[9], 2);
    }
}

TEST_F(ColourSchemes, RestoreBringsBackThePreviousScheme) {
    colours_blue(2, 0);
    colours_red(5, 2);
    ASSERT_EQ(colours.text_attr, 0x4F);
    // Takes the red entry off the stack and applies the blue one below it again. The menu gets the
    // style 2 and shadow 0 that were saved with blue.
    restore_colours();
    EXPECT_EQ(colours.text_attr, 0x1F);
    EXPECT_EQ(colours.frame_attr, 0x19);
    std::array<int, 15> p = menu_palette();
    EXPECT_EQ(p[7], 2);
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(p[11], 0x1F);
    // The window frame keeps what the restore passed until the next choice.
    EXPECT_EQ(colours.window_style, 0);
    EXPECT_EQ(colours.window_shadow, 0);
}

TEST_F(ColourSchemes, PopWritesThePreviousEntryBack) {
    colours_green(6, 2);
    colours_yellow(1, 1);
    // Scheme 0 is the request to pop. The variables come back holding the entry now on top, here
    // scheme 2 with style 6 and shadow 2 from the green choice.
    int scheme = 0, style = 0, shadow = 0;
    set_colour_scheme(scheme, style, shadow);
    EXPECT_EQ(scheme, 2);
    EXPECT_EQ(style, 6);
    EXPECT_EQ(shadow, 2);
}

TEST_F(ColourSchemes, MorePopsThanPushesEndInSchemeZero) {
    colours_magenta(6, 2);
    restore_colours();
    // The stack is already empty at this point. Style and shadow start at values other than 0 so
    // that the zeros expected below must have been written by the call.
    int scheme = 0, style = 3, shadow = 1;
    set_colour_scheme(scheme, style, shadow);
    EXPECT_EQ(scheme, 0);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(shadow, 0);
    // Scheme 0 has no colours of its own: the window colours stay.
    EXPECT_EQ(colours.text_attr, 0x5F);
    EXPECT_EQ(menu_palette()[7], 0);
}

TEST_F(ColourSchemes, UnknownSchemeKeepsColoursButRebuildsTheMenuColours) {
    colours_red(2, 0);
    int scheme = 7, style = 4, shadow = 1;
    set_colour_scheme(scheme, style, shadow);
    EXPECT_EQ(colours.text_attr, 0x4F);
    EXPECT_EQ(menu_palette()[7], 4);
    EXPECT_EQ(menu_palette()[9], 1);
    // The unknown scheme took a stack entry too. This pop removes it and brings red back with its
    // style 2; without that entry red itself would go and the style would be 0.
    restore_colours();
    EXPECT_EQ(colours.text_attr, 0x4F);
    EXPECT_EQ(menu_palette()[7], 2);
}

TEST_F(ColourSchemes, DeepStackDropsTheOldestEntries) {
    // Blue and 19 greens make 20 entries, and 19 pops must lead back to blue, so the stack has to
    // hold at least 20.
    colours_blue(2, 0);
    for (int i = 0; i < 19; ++i) colours_green(6, 2);
    for (int i = 0; i < 19; ++i) restore_colours();
    EXPECT_EQ(colours.text_attr, 0x1F) << "an entry within the stack's depth was lost";

    colours_blue(2, 0);
    for (int i = 0; i < 100; ++i) colours_red(6, 2);
    // More pops than there were pushes, counting the blue left from above, so the stack must be
    // empty afterwards and one more pop still gives scheme 0.
    for (int i = 0; i < 120; ++i) restore_colours();
    int scheme = 0, style = 0, shadow = 0;
    set_colour_scheme(scheme, style, shadow);
    EXPECT_EQ(scheme, 0);
}

}  // namespace

namespace {

using HelpViewerSetup = HeadlessMenuTest;

TEST_F(HelpViewerSetup, PlacesTheViewerByScreenHeight) {
    struct Case {
        int rows, top;
    };
    // The viewer is 23 rows high in both cases: it covers rows 2 to 24 of 25, and rows 9 to 31 of
    // 50.
    for (const Case& c : std::vector<Case>{{25, 2}, {50, 9}}) {
        SCOPED_TRACE(c.rows);
        // The headless screen and the toolkit are both set to the new height before
        // setup_help_viewer runs, because the viewer's top row depends on it.
        headless_reset(c.rows);
        set_screen_lines(c.rows);
        ASSERT_EQ(screen_rows(), c.rows);
        setup_help_viewer();
        // With no key to read the viewer stays open.
        EXPECT_THROW(show_help(program.help_file, "Hauptmenü"_cp, 0), HeadlessScriptExhausted);
        WindowRect w = top_window();
        EXPECT_EQ(w.row, c.top);
        EXPECT_EQ(w.height, 23);
        while (window_depth() > 0) close_window();
        // The exception left the viewer open, so its window and mouse zones are cleared here
        // before the next pass changes the screen height.
        drop_mouse_zones(zone_count());
    }
}

}  // namespace
