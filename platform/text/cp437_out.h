// Code page 437 text written out as UTF-8 at memory speed, for the commands
// that print a million cards (--suche, --export): straight into the caller's
// buffer, eight bytes a step where they are printable ASCII, the table of
// platform/text/cp437.h for the rest. A zero byte is written as a blank, as the
// card file reads it; a control byte as its glyph, never as a line end.
#pragma once

#include <cstddef>

// The bytes the writers below need at most for n bytes of text.
inline constexpr size_t cp437_out_room(size_t n) { return 3 * n + 2; }

// The length of p[0, n) without trailing blanks and zero bytes.
size_t blank_trimmed_size(const char* p, size_t n);

// The text as UTF-8 at out; the result is the end of what was written. out
// must have cp437_out_room(n) bytes.
char* put_cp437_as_utf8(char* out, const char* text, size_t n);

// True when the text holds "," or '"', which a CSV field must quote.
bool needs_csv_quotes(const char* text, size_t n);
// The text as a quoted CSV field in UTF-8: in quotes, each quote doubled.
// out must have cp437_out_room(n) bytes.
char* put_cp437_as_quoted_csv(char* out, const char* text, size_t n);
// The text as a JSON string in UTF-8: in quotes, a backslash before each
// quote and backslash (no byte becomes a control character). out must have
// cp437_out_room(n) bytes.
char* put_cp437_as_json_string(char* out, const char* text, size_t n);
