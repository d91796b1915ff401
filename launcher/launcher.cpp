// Entry of the launcher from the main menu.
#include "launcher/launcher.h"

// No program list is offered yet: back to the menu without starting anything.
void run_launcher(const std::string&, int, int) {}
