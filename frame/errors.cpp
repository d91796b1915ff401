// Error texts and the error box (being built).
#include "frame/errors.h"

ErrorState errors;

std::string error_text(int number) { return "Undefinierter Fehler, FehlerCode: " + std::to_string(number); }
bool is_file_error(int) { return false; }
void describe_error(int16_t& code, int number) { code = int16_t(number); errors.error_message = error_text(number); }
void end_error_handling() {}
void show_error_box(int16_t) {}
std::string error_box_text(int16_t code) { return error_text(code); }
