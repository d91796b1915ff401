// Masked input fields, the input box, forms and buttons.
#include "ui/toolkit/toolkit.h"

void input_box(int, int, const std::string&, std::string&) {}
void set_input_exit_keys(const std::string&) {}
void edit_field(int, int, const std::string&, std::string&, int) {}
void edit_form(int, int&, const std::vector<int>&, const std::vector<int>&, const std::vector<std::string>&,
               std::vector<std::string>&, int) {}
void set_form_exit_keys(const std::string&) {}
void set_field_flag(int) {}
void draw_button(int, int, const std::string&, const std::string&, int, int) {}
