// Text-line files (being built).
#include "ui/lines.h"

LineFiles line_files;

void read_lines(std::vector<std::string>&, const std::string&, int16_t& has_text, int16_t& error, int) { has_text = 0; error = 53; }
void write_lines(const std::vector<std::string>&, const std::string&, int16_t& has_text, int16_t& error, int) { has_text = 0; error = 0; }
void count_filled_lines(const std::vector<std::string>&, int&, int&, int) {}
void blank_to_space(std::string&) {}
void delete_if_present(const std::string&) {}
void german_date(const std::string& date, std::string& result) { result = date; }
std::string spread_to_width(const std::string& text, int) { return text; }
void pause_then_close(double) {}
void split_text(const std::string&, char, int& count) { count = 0; }
