// The settings form and GEDANKEN.DRK.
#include "settings/settings.h"

Settings settings;

void run_settings_form(int) {}
