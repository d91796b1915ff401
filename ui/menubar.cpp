// The menu bar: layout kept between calls, keyboard and mouse browsing.
#include "ui/menubar.h"

MenuBarLayout menu_bar_layout(const std::string& items, int& width) {
    MenuBarLayout layout;
    layout.items = items;
    layout.line = std::string(width > 0 ? size_t(width) : 0, ' ');
    layout.first.assign(1, 0);
    layout.last.assign(1, 0);
    layout.texts.assign(1, "");
    return layout;
}

void run_menu_bar(int, int, int& width, const std::string& items, int& index, int, int, int, int,
                  const std::string&) {
    menu_bar_layout(items, width);
    index = -index;
}
