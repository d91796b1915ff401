// The help viewer: one topic of the help file in a scrollable window.
//
// The file: a line "::TOPIC" begins a topic, the lines up to the next such
// line are its text. The data directory's file wins over the built-in copy.
//
// The nine help colours:
//   0 frame style, 1 frame colour, 2 title colour, 3 shadow (0, 1, 2),
//   4 text colour, 5 colour of the empty inside, 6 key hints on the bottom
//   edge, 7 scroll position on the top edge, 8 the notice for a missing topic.
#include <algorithm>
#include <cstddef>

#include "platform/files/dos.h"
#include "platform/terminal/screen.h"
#include "platform/text/cp437.h"
#include "ui/toolkit/help_file.h"
#include "ui/toolkit/internal.h"
#include "ui/toolkit/toolkit.h"

extern const unsigned char builtin_help_text[];
extern const std::size_t builtin_help_text_size;

namespace {

struct HelpState {
    std::array<int, 9> palette = builtin_help_colours(3);  // see above
    int top_row = 2;                                       // first row of the window
    int height = 23;                                       // rows of the window, frame included
};

HelpState help;

enum : int { kStyle, kFrame, kTitle, kShadow, kText, kFill, kHints, kPosition, kNotice };

// Lines of a text with CR LF, LF or lone CR line ends.
std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string trim_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// A help file is a few kilobytes; a huge one is read only this far.
constexpr size_t kMaxHelpBytes = size_t(4) << 20;

std::string help_bytes(const std::string& help_file) {
    std::string bytes;
    if (!help_file.empty() && dos_exists(help_file) && dos_read_user_file(help_file, bytes, kMaxHelpBytes) == 0)
        return bytes;
    return std::string(reinterpret_cast<const char*>(builtin_help_text), builtin_help_text_size);
}

struct HelpView {
    std::vector<std::string> lines;  // the text, or the notice
    bool notice = false;             // no such topic
    int row = 0, height = 0;         // the window
    int first = 0;                   // index of the top line shown
};

int text_rows(const HelpView& v) { return std::max(1, v.height - 2); }
int last_first(const HelpView& v) { return std::max(0, int(v.lines.size()) - text_rows(v)); }

void draw_help_text(const HelpView& v) {
    const std::array<int, 9>& p = help.palette;
    int attr = v.notice ? p[kNotice] : p[kText];
    fill_area(v.row + 1, 2, text_rows(v), kScreenCols - 2, ' ', p[kFill]);
    for (int r = 0; r < text_rows(v) && v.first + r < int(v.lines.size()); ++r)
        print_at(v.row + 1 + r, 3, v.lines[size_t(v.first + r)].substr(0, kScreenCols - 4), attr);
    draw_frame(v.row, 1, v.height, kScreenCols, p[kFrame], p[kStyle], 0, false);
    if (last_first(v) > 0)
        window_title(3, " " + std::to_string(v.first + 1) + "/" + std::to_string(v.lines.size()) + " ", p[kPosition]);
}

void scroll(HelpView& v, int to) { v.first = std::clamp(to, 0, last_first(v)); }

// Returns false when the key leaves the viewer.
bool help_key(HelpView& v, Key k) {
    if (k.ascii == keys::esc.ascii || k.ascii == keys::enter.ascii || k == keys::f1) return false;
    switch (k.ascii ? 0 : k.scan) {
    case keys::up.scan: scroll(v, v.first - 1); break;
    case keys::down.scan: scroll(v, v.first + 1); break;
    case keys::pgup.scan: scroll(v, v.first - text_rows(v)); break;
    case keys::pgdn.scan: scroll(v, v.first + text_rows(v)); break;
    case keys::home.scan: scroll(v, 0); break;
    case keys::end.scan: scroll(v, last_first(v)); break;
    default: break;
    }
    return true;
}

}  // namespace

std::vector<std::string> help_topic_in(const std::string& bytes, const std::string& topic) {
    std::vector<std::string> out;
    bool inside = false, found = false;
    for (std::string& line : split_lines(bytes)) {
        if (line.rfind("::", 0) == 0) {
            if (found) break;
            inside = trim_right(line.substr(2)) == trim_right(topic);
            found = inside;
            continue;
        }
        if (inside) out.push_back(trim_right(std::move(line)));
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    if (found && out.empty()) out.push_back("");
    return out;
}

std::vector<std::string> help_topic_lines(const std::string& help_file, const std::string& topic) {
    return help_topic_in(help_bytes(help_file), topic);
}

void show_help(const std::string& help_file, const std::string& topic, int) {
    const std::array<int, 9>& p = help.palette;
    HelpView v;
    v.lines = help_topic_lines(help_file, topic);
    if (v.lines.empty()) {
        v.notice = true;
        v.lines = {"",
                   topic.empty() ? "Hier gibt es keine Hilfe."_cp : "Zu diesem Thema gibt es keine Hilfe: "_cp + topic};
    }
    v.height = std::clamp(help.height, 3, vscreen.rows);
    v.row = std::clamp(help.top_row, 1, vscreen.rows - v.height + 1);

    open_window(v.row, 1, v.height, kScreenCols, p[kFrame], p[kStyle], p[kShadow]);
    window_colour(p[kFill]);
    add_close_box(1);
    WheelScope wheel(keys::pgup, keys::pgdn, 1);
    for (;;) {
        draw_help_text(v);
        put_cell(v.row, 1, char(254), p[kFrame]);
        if (!topic.empty()) window_title(2, " " + topic + " ", p[kTitle]);
        window_title(5, " Esc = Ende   \x18\x19 Bild\x18 Bild\x19 Pos1 Ende ", p[kHints]);
        set_cursor(1, 1, false);
        if (!help_key(v, read_key())) break;
    }
    drop_mouse_zones(1);
    close_window();
}

void set_help_palette(const std::array<int, 9>& colours) { help.palette = colours; }

void set_help_layout(int top_row, int height) {
    help.top_row = top_row;
    help.height = height;
}

// Set 3: black and blue on grey in a double frame with a right shadow.
std::array<int, 9> builtin_help_colours(int) { return {2, 0x70, 0x71, 2, 0x70, 0x70, 0x74, 0x1F, 0x74}; }
