// Colour schemes and their stack.
#include "ui/colours.h"

Colours colours;

void set_colour_scheme(int&, int&, int&) {}
void colours_blue(int, int) {}
void colours_green(int, int) {}
void colours_red(int, int) {}
void colours_magenta(int, int) {}
void colours_grey(int, int) {}
void colours_yellow(int, int) {}
void restore_colours() {}
void setup_help_viewer() {}
