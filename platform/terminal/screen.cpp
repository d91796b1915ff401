// The virtual screen both backends show, and the UTF-8 glyph of each cell byte.
#include "platform/terminal/screen.h"

#include <cstdlib>
#include <string_view>

#include "platform/text/cp437.h"

VirtualScreen vscreen;

std::string_view cell_glyph_utf8(uint8_t ch) {
    // An empty cell of a DOS screen shows as a blank.
    return ch == 0 ? std::string_view(" ") : cp437::utf8_of(ch);
}

char32_t cell_glyph(uint8_t ch) { return ch == 0 ? U' ' : cp437::kTable[ch]; }

bool no_colour_requested() {
    const char* v = std::getenv("NO_COLOR");
    return v != nullptr && *v != '\0';
}
