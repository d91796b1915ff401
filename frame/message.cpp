// The message box.
#include "frame/message.h"

void show_message_box(int, int, const std::string&, const std::string&) {}
