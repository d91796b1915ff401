// The message box: a framed notice in the current colour scheme that stays
// on the window stack until its caller closes it.
#include "ui/message.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/colours.h"
#include "ui/lines.h"
#include "ui/toolkit/toolkit.h"

namespace {

constexpr size_t kMaxLines = 27;

std::vector<std::string> message_lines(const std::string& text) { return notice_lines(text, kMaxLines); }

}  // namespace

void show_message_box(int row, int col, const std::string& title, const std::string& text) {
    std::vector<std::string> lines = message_lines(text);
    size_t width = title.empty() ? 1 : title.size() + 4;
    for (const std::string& line : lines) width = std::max(width, line.size());
    open_window(row, col, int(lines.size()) + 2, int(width) + 4, colours.frame_attr, colours.window_style,
                colours.window_shadow);
    if (!title.empty()) window_title(2, title, colours.caption_attr);
    window_colour(colours.text_attr);
    for (size_t i = 0; i < lines.size(); ++i) window_print(int(i) + 1, 2, lines[i]);
}
