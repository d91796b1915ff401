// The launcher ("P.A.X."): ends the program and starts one from a list.
#pragma once

#include <string>

// Offers the listed programs in a menu at (row, col); own_name is the
// program's own short name. Returns only when no program was started.
void run_launcher(const std::string& own_name, int row, int col);
