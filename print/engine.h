// The print engine: blocks of lines to the printer with margins, spacer
// lines, frames, control codes and sheet filling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/profile.h"

struct PrintState {
    int16_t sheet_line = 0;  // lines sent since the top of the current sheet
    int column = 0;          // printable bytes sent since the printer's last line end
};
extern PrintState print_state;

// lines[0] is the title when has_title; the block starts at lines[first].
// count > 0: exactly count lines; count < 0: up to the last non-blank of |count|.
// The outcome is in errors.last_error_code.
void print_lines(const std::vector<std::string>& lines, bool has_title, int first, int16_t count, int min_width,
                 int top_margin, int left_margin, int blank_lines, int page_length, const std::string& start_codes,
                 const std::string& end_codes, const std::string& footer, int frame_style);
// The same with the layout of a module's profile: its top and left margin,
// spacer lines, sheet length, control codes, footer and frame style.
void print_lines(const std::vector<std::string>& lines, bool has_title, int first, int16_t count, int min_width,
                 const OutputProfile& profile);
void feed_lines(int n);
// The sheet position is the engine's: what follows starts at the top of a
// sheet; the rest of the current sheet of page_length lines fed out, so
// that the next line starts a fresh one (outcome in errors.last_error_code);
// lines sent past the end of sheets of page_length lines counted on the
// sheet they reached.
void sheet_begin();
void sheet_advance(int page_length);
void sheet_wrap(int page_length);
std::string parse_control_codes(const std::string& list);

// One print action made of several print_lines / feed_lines calls (a chapter)
// becomes one printer job. A lone print_lines opens and closes its own.
// print_begin_action reports a printer that cannot be opened, print_end_action
// a job that failed when it was finished, both with the " FEHLER " box; the
// outcome is in errors.last_error_code.
void print_begin_action(int page_length);
void print_end_action();
