// The desktop every module draws on: shaded background, title line, logo,
// the frame of the main menu bar and the help hint.
#pragma once

#include <array>
#include <string>

void draw_desktop();
void draw_logo();

// The nine logo rows, 61 CP437 characters each.
const std::array<std::string, 9>& logo_rows();
// 0x70 on a monochrome display, else 0x3B.
int logo_attr();
// The title text "DENKWERKZEUG  " + owner name, widened to 72 characters.
std::string title_line_text();
