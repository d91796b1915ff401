// Letter keys as BIOS scan codes (being built).
#include "platform/keys.h"

uint8_t letter_scan(char) { return 0; }
Key ctrl_key(char) { return {}; }
Key alt_key(char) { return {}; }
