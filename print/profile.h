// The print parameters a printing module gets from its entry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct OutputProfile {
    // 1 page_length, 2 top_margin, 3 blank_lines, 4 left_margin, 5 frame_style;
    // 0 and 6-9 belong to the module (number 0 = -1 marks the notebook).
    std::array<int16_t, 17> numbers{};
    // 0 module_title, 1 start_codes, 2 end_codes, 4 footer.
    std::array<std::string, 17> texts{};
};
