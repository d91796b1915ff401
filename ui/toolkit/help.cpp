// The help viewer: topics of the help file in a scrollable window.
#include "ui/toolkit/toolkit.h"

void show_help(const std::string&, const std::string&, int) {}
void set_help_palette(const std::array<int, 9>&) {}
void set_help_layout(int, int) {}
std::vector<std::string> help_topic_lines(const std::string&, const std::string&) { return {}; }
