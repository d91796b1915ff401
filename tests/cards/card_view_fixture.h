// The card view run on the headless screen with a script of keys, for the
// tests of the view and of deleting a card.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cards/view.h"
#include "editor/editor_fixture.h"
#include "frame/frame.h"
#include "platform/terminal/headless.h"
#include "settings/settings.h"
#include "ui/colours.h"

class CardViewFixture : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        settings = Settings{};
    }
    // Runs the view with these keys; Esc at the menu leaves it.
    void run(const std::vector<Key>& ks) {
        headless_push_keys(ks);
        OutputProfile p = card_file_profile();
        colours_grey(6, 2);
        card_view(p);
        EXPECT_EQ(headless_pending(), 0u);
    }
    // Runs until the script is exhausted in the middle of the view; the
    // screen as it was then, its rows kept for row() and attr().
    std::string screen_after(const std::vector<Key>& ks) {
        headless_push_keys(ks);
        OutputProfile p = card_file_profile();
        colours_grey(6, 2);
        EXPECT_THROW(card_view(p), HeadlessScriptExhausted);
        std::string screen = headless_dump();
        rows.clear();
        attrs.clear();
        for (int r = 1; r <= 25; ++r) {
            rows.push_back(headless_row_utf8(r));
            attrs.push_back(headless_row_attrs(r));
        }
        close_everything_open();
        return screen;
    }
    // Rows (from 1) of the screen screen_after saw: text and attributes.
    std::string row(int r) const { return rows[size_t(r - 1)]; }
    uint8_t attr(int r, size_t col) const { return attrs[size_t(r - 1)][col]; }
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> attrs;
};
