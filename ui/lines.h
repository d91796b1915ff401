// Text-line files: lists of CP437 lines ended by CR LF, and the small text
// utilities several modules share.
//
// A list is a std::vector whose elements from `first` (1 unless a caller's
// list starts at 0) to its end are the lines 1, 2, ... of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a read_lines stopped reading its file, and why.
enum class LinesStop { end_of_file, list_full, eof_mark };
struct LinesRead {
    LinesStop stop = LinesStop::end_of_file;
    int64_t end = 0;   // byte offset in the file where the unread rest begins
    bool cut = false;  // a line read was longer than max_line_bytes
};

struct LineFiles {
    int16_t last_filled_line = 0;          // index of the last non-blank element of the last read_lines
    std::vector<std::string> split_parts;  // split_text's parts, from element 1 on
};
extern LineFiles line_files;

// Fills lines[first..] from the file; elements beyond the file's end keep their
// contents. has_text = -1 when a non-blank line was read. A missing file sets
// error (53) and changes nothing. Lines may end in CR LF, LF or CR; a ^Z ends
// the file. The file is read only as far as the list takes it, and a line
// is kept only up to max_line_bytes (the rest of it is skipped), so a huge
// or binary file costs no more memory than the list. Gives where and why
// the reading stopped.
LinesRead read_lines(std::vector<std::string>& lines, const std::string& file, int16_t& has_text, int16_t& error,
                     int first = 1, size_t max_line_bytes = size_t(1) << 20);
// Writes lines[first..] up to the last non-blank one; an all-blank list
// deletes the file (has_text = 0; a failed delete sets error). The old file
// stays intact when the write fails. file may be a host path the user typed.
void write_lines(const std::vector<std::string>& lines, const std::string& file, int16_t& has_text, int16_t& error,
                 int first = 1);
// The bytes write_lines writes for lines[first..last]: each right-trimmed,
// an empty one as one blank, CR LF after each.
std::string line_file_bytes(const std::vector<std::string>& lines, int first, int last);
// Adds the number of non-blank elements to count and sets last to the index of
// the last one; both unchanged when there is none.
void count_filled_lines(const std::vector<std::string>& lines, int& count, int& last, int first = 1);
void blank_to_space(std::string& text);
void delete_if_present(const std::string& file);
// "MM-DD-YYYY" to "DD.MM.YYYY".
void german_date(const std::string& date, std::string& result);
// Widens text at its double blanks to exactly width characters.
std::string spread_to_width(const std::string& text, int width);
// Waits the seconds or until a key (which is dropped), then closes the top window.
void pause_then_close(double seconds);
// The lines of a notice text, split at every "≡" (a leading or trailing one
// gives an empty first or last line), at most max_lines of them.
std::vector<std::string> notice_lines(const std::string& text, size_t max_lines);
// Fills line_files.split_parts(1..count).
void split_text(const std::string& text, char separator, int& count);
