// The entries of the modules the main loop calls: each builds what its
// module needs (the profile, the colours, the file names) and calls it.
#include "frame/frame.h"

#include "base/globals.h"
#include "cards/cards.h"
#include "frame/desktop.h"
#include "frame/screen_setup.h"
#include "launcher/launcher.h"
#include "memo/memo.h"
#include "notebook/notebook.h"
#include "platform/files/dos.h"
#include "settings/settings.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/toolkit/toolkit.h"

namespace {

// The one-entry question before the launcher, asked like a two-way
// question: true when "Externe Programme starten" was chosen.
bool ask_start_programs() {
    const std::string items = "<x > Externe Programme starten ";
    int choice = 0;
    do {
        choice = ask_menu(7, 27, " ESCAPE = Abbruch ", items, program.help_file, "P.A.X.");
    } while (choice == menu_help);
    return choice == 1;
}

}  // namespace

void run_settings_item() {
    colours_grey(2, 2);
    run_settings_form(4);
    if (menu_depth() > 0) close_menu();
    choose_display(6, 28);
    draw_desktop();
}

void run_memo(int mode) {
    main_loop.main_menu_index = 2;
    main_loop.menu_result.assign(1, '\r');
    // Before the main loop there is no bar yet to show "Memo" on.
    if (!main_loop.main_menu_items.empty()) run_main_menu_bar("");
    main_loop.menu_result = "Memo";
    OutputProfile profile = memo_profile(mode);
    colours_magenta(6, 2);
    memo_pad(program_dir_of() + "AT.NRT", profile);
}

void run_notebook_entry() {
    colours_green(program.mono_display ? 6 : 2, 2);
    OutputProfile profile = notebook_profile();
    run_notebook_menu(program.home_dir + "AT", colours.frame_attr, colours.text_attr, colours.accent_attr, profile);
}

OutputProfile card_file_profile() {
    OutputProfile p = output_profile(settings, "Gedankenbox", 6);  // the ░ frame
    p.view_row = 4;
    p.view_col = 12;
    p.view_scheme = 1;
    p.view_style = 2;
    return p;
}

void run_card_file_entry(int32_t start_card) {
    OutputProfile profile = card_file_profile();
    colours_grey(6, 2);
    run_card_file(profile, start_card);
}

void run_memo_at_search() {
    OutputProfile profile = memo_profile(-1);
    colours_magenta(6, 2);
    memo_pad(program_dir_of() + "AT.NRT", profile);
    restore_colours();
}

void run_chapter_entry(int chapter, int page, int line, int column) {
    colours_green(program.mono_display ? 6 : 2, 2);
    OutputProfile profile = notebook_profile();
    run_notebook_chapter(program.home_dir + "AT", colours.frame_attr, colours.text_attr, colours.accent_attr, profile,
                         chapter, page, line, column);
    restore_colours();
}

OutputProfile memo_profile(int mode) {
    OutputProfile p = output_profile(settings, "Memo", 2);
    p.memo_mode = int16_t(mode);
    p.memo_start_up = int16_t(mode == 0 ? -1 : 0);
    return p;
}

OutputProfile notebook_profile() {
    OutputProfile p = output_profile(settings, "Notizbuch", 0);
    p.notebook_mark = -1;
    p.blank_lines = 0;  // the notebook never prints spacer lines
    return p;
}

void run_pax_step() {
    colours_green(2, 2);
    if (!ask_start_programs()) return;
    colours_magenta(6, 2);
    save_state_files();
    run_launcher("GEDAN", 4, 45);
}
