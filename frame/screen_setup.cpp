// Screen set-up.
#include "frame/screen_setup.h"

DesktopAttrs desktop;

void choose_display(int, int) {}
void set_desktop_attrs() {}
