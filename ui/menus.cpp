// The pop-up menu routines shared by every module.
#include "ui/menus.h"

void prepare_menu_mouse(int, int, const std::string&, int& quit_no) { quit_no = 0; }
void run_popup_menu(int, int&, const std::string&, const std::string&, int& quit_no) { quit_no = 0; }
void preselect_menu_item(int, int) {}
void show_text_menu(int, int, const std::string&, const std::string&) {}
void ask_two_way(int, int, const std::string&, const std::string&, const std::string&, const std::string&,
                 int& answer, const std::string&, const std::string&) {
    answer = 0;
}
void show_help_topic(const std::string&, const std::string&, int) {}
