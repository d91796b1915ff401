// The main menu loop: the bar on the desktop, help on F1, and the dispatch of
// the chosen item to its module; whatever a module leaves open is closed.
#include "frame/frame.h"

#include "backup/backup.h"
#include "base/globals.h"
#include "frame/screen_setup.h"
#include "platform/terminal/keys.h"
#include "platform/text/cp437.h"
#include "ui/menubar.h"
#include "ui/menus.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr int kBarRow = 23;
constexpr int kBarCol = 4;
constexpr int kBarMouseMode = 2;
constexpr int kMemoMenu = -1;

const char* const kMainMenuItems =
    " <Gedankenbox> <Memo> <Notizbuch>  <Datensicherung> <Einstellungen> <P.A.X.>  <Quit> ";

}  // namespace

void run_main_menu_bar(const std::string& exit_keys) {
    run_menu_bar(kBarRow, kBarCol, main_loop.main_menu_width, main_loop.main_menu_items, main_loop.main_menu_index,
                 desktop.menu_bar_attr, desktop.menu_current_attr, desktop.menu_chosen_attr, kBarMouseMode, exit_keys,
                 main_loop.menu_result);
}

bool dispatch_menu_result() {
    const std::string& r = main_loop.menu_result;
    if (r == "Gedankenbox") run_card_file_entry();
    else if (r == "Memo") run_memo(kMemoMenu);
    else if (r == "Datensicherung") run_backup_menu();
    else if (r == "Einstellungen") run_settings_item();
    else if (r == "P.A.X.") run_pax_step();
    else if (r == "Notizbuch") run_notebook_entry();
    else if (r == "Quit") return false;
    return true;
}

bool main_loop_pass() {
    main_loop.main_menu_items = kMainMenuItems;
    drop_mouse_zones(zone_count());
    if (!main_loop.first_menu_pass) {
        // The very first choice is made without a key: the card file opens.
        // The last key read (in the memo) did not end this bar, so it is
        // neither Esc nor F1 here.
        main_loop.menu_result.assign(1, '\r');
        main_loop.first_menu_pass = true;
        run_main_menu_bar(main_loop.key_f1);
    } else {
        run_main_menu_bar(main_loop.key_f1);
        if (last_key() == keys::esc) main_loop.menu_result = "Quit";
        if (last_key() == keys::f1) show_help_topic(program.help_file, "Hauptmenü"_cp, 0);
    }
    bool go_on = dispatch_menu_result();
    if (go_on && menu_depth() > 0) close_menu();
    return go_on;
}
