// The desktop.
#include "frame/desktop.h"

void draw_desktop() {}
void draw_logo() {}
const std::array<std::string, 9>& logo_rows() {
    static const std::array<std::string, 9> rows{};
    return rows;
}
int logo_attr() { return 0x70; }
std::string title_line_text() { return {}; }
