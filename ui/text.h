// Shared text helpers: number texts, trimming and fitting. The case folding
// every text user needs comes with them from the host layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/case_fold.h"

// Number texts of the data files: " 12", " 0", "-1".
std::string number_text(long value);
// Numeric conversion as BASIC's VAL: leading blanks skipped, stops at the
// first character that cannot belong to a number, no number reads as 0.
double number_value(std::string_view text);
// number_value rounded to a 16-bit integer (clamped).
int16_t number_int(std::string_view text);

// Text without trailing blanks / leading blanks.
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
// Text cut or padded with blanks to exactly width characters.
std::string fit_width(std::string_view s, size_t width);
