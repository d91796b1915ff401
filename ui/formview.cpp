// The form viewer.
#include "ui/formview.h"

void run_form_view(std::vector<std::string>&, std::vector<std::string>&, std::vector<std::string>&,
                   std::vector<int>&, std::vector<std::string>&, std::vector<int>&, std::vector<std::string>&) {}
