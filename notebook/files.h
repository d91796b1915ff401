// Notebook files: the page geometry, the chapter and title files, and how a
// chapter travels between its file, its line list and the page on screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int pages_per_chapter = 18;
inline constexpr int page_width = 66;
inline constexpr int chapter_count = 15;
inline constexpr int chapter_title_length = 24;

// 42 lines per page once the display shows 50 rows or more, else 15.
int lines_per_page_for_rows(int rows);

// stem + ".N" + n (AT.N1 ... AT.N15) and stem + ".N0".
std::string chapter_file_name(const std::string& stem, int chapter);
std::string titles_file_name(const std::string& stem);
// home_dir + "PAX.ABL", the page editor's block file.
std::string block_file_name();

// Titles list: element 0 the remembered chapter as a number text, 1-15 the
// titles. Errors are not shown; save_titles gives its error number (0 when saved).
void load_titles(const std::string& stem, std::vector<std::string>& titles, int& remembered_chapter);
int16_t save_titles(const std::string& stem, std::vector<std::string>& titles, int remembered_chapter);

// Reads a document file into document[1..]; what the file holds beyond the
// lines the list takes goes to tail as the file's own bytes, so that saving
// writes it back where it was. Every document line is cut to width. A
// missing file leaves the list as it was (errors.last_error_code keeps the
// number).
void load_document(const std::string& file, std::vector<std::string>& document, std::string& tail, int width);
// Writes document[1..] and then the tail.
void save_document(const std::string& file, const std::vector<std::string>& document, const std::string& tail);

// Page p of a document into a page buffer (1..lines, each exactly width) and
// back (trailing blanks removed).
void copy_page_out(const std::vector<std::string>& document, int page, int lines_per_page, int width,
                   std::vector<std::string>& page_buffer);
void copy_page_in(std::vector<std::string>& document, int page, int lines_per_page,
                  const std::vector<std::string>& page_buffer);
