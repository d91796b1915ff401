// The chapter menu (being built).
#include "notebook/notebook.h"

void run_notebook_menu(const std::string&, int, int, int, OutputProfile&) {}
