// The main menu loop: the bar on the desktop, help on F1, and the dispatch of
// the chosen item to its module; whatever a module leaves open is closed.
#include "frame/frame.h"

#include <string>
#include <string_view>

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

// The main menu bar, item by item: the text the bar shows and menu_result
// holds, a wider gap before it (where the bar spreads its items), and the
// module choosing it runs (none: Quit, which ends the program).
struct BarItem {
    std::string_view text;
    bool apart;
    void (*run)();
};
constexpr BarItem kMainBar[] = {
    {"Gedankenbox", false, [] { run_card_file_entry(); }},
    {"Memo", false, [] { run_memo(kMemoMenu); }},
    {"Notizbuch", false, run_notebook_entry},
    {"Datensicherung", true, run_backup_menu},
    {"Einstellungen", false, run_settings_item},
    {"P.A.X.", false, run_pax_step},
    {"Quit", true, nullptr},
};

// The bar's items text: " <Gedankenbox> <Memo> <Notizbuch>  <Datensicherung> ...  <Quit> ".
std::string main_bar_items() {
    std::string items;
    for (const BarItem& item : kMainBar) items += (item.apart ? "  <" : " <") + std::string(item.text) + ">";
    return items + " ";
}

// F1 for help, F3 and Ctrl+F for the search over everything.
std::string bar_exit_keys() { return main_loop.key_f1 + key_pair(keys::f3) + key_pair(Key{search_key_ctrl.ascii, 0}); }

}  // namespace

void run_main_menu_bar(const std::string& exit_keys) {
    run_menu_bar(kBarRow, kBarCol, main_loop.main_menu_width, main_loop.main_menu_items, main_loop.main_menu_index,
                 desktop.menu_bar_attr, desktop.menu_current_attr, desktop.menu_chosen_attr, kBarMouseMode, exit_keys,
                 main_loop.menu_result);
}

bool dispatch_menu_result() {
    for (const BarItem& item : kMainBar)
        if (main_loop.menu_result == item.text) {
            if (item.run == nullptr) return false;
            item.run();
            return true;
        }
    return true;  // the bar was left by a key, not an item
}

bool main_loop_pass() {
    main_loop.main_menu_items = main_bar_items();
    drop_mouse_zones(zone_count());
    if (!main_loop.first_menu_pass) {
        // The very first choice is made without a key: the card file opens.
        // The last key read (in the memo) did not end this bar, so it is
        // neither Esc nor F1 here.
        main_loop.menu_result.assign(1, '\r');
        main_loop.first_menu_pass = true;
        take_search_request();  // F3 in the memo shown at start-up is not kept
        run_main_menu_bar(main_loop.key_f1);
    } else {
        run_main_menu_bar(bar_exit_keys());
        if (last_key() == keys::esc) main_loop.menu_result = "Quit";
        if (last_key() == keys::f1) show_help_topic(program.help_file, "Hauptmenü"_cp, 0);
        if (last_key() == keys::f3 || last_key().ascii == search_key_ctrl.ascii) run_search_everywhere();
    }
    bool go_on = dispatch_menu_result();
    // F3 or Ctrl+F in a module's menu: the search, then back into the module.
    while (go_on && take_search_request()) {
        if (menu_depth() > 0) close_menu();
        run_search_everywhere();
        go_on = dispatch_menu_result();
    }
    if (go_on && menu_depth() > 0) close_menu();
    return go_on;
}
