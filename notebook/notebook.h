// The notebook: chapter menu and chapter titles.
#pragma once

#include <string>

#include "print/profile.h"

void run_notebook_menu(const std::string& stem, int frame_attr, int text_attr, int accent_attr,
                       OutputProfile& profile);
