// The one place a module's print parameters are taken from the settings.
#include "print/profile.h"

OutputProfile output_profile(const Settings& s, const std::string& module_title, int frame_style) {
    OutputProfile p;
    p.page_length = s.page_length;
    p.top_margin = s.top_margin;
    p.blank_lines = s.blank_lines;
    p.left_margin = s.left_margin;
    p.start_codes = s.start_codes;
    p.end_codes = s.end_codes;
    p.frame_style = int16_t(frame_style);
    p.module_title = module_title;
    p.footer = module_title;
    return p;
}
