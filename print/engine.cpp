// The print engine: blocks of lines framed and margined for the printer.
#include "print/engine.h"

#include "frame/errors.h"

PrintState print_state;

void print_lines(const std::vector<std::string>&, bool, int, int16_t, int, int, int, int, int, const std::string&,
                 const std::string&, const std::string&, int) {
    errors.last_error_code = 0;
}
void feed_lines(int) {}
std::string parse_control_codes(const std::string&) { return {}; }
