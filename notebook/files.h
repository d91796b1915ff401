// Notebook files: the page geometry of a chapter, the chapter and title
// files. How a chapter travels between its file, its line list and the page
// on screen is the page editor's (editor/document.h).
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
// Titles list: element 0 the remembered chapter as a number text, 1-15 the
// titles. Errors are not shown; save_titles gives its error number (0 when saved).
void load_titles(const std::string& stem, std::vector<std::string>& titles, int& remembered_chapter);
int16_t save_titles(const std::string& stem, std::vector<std::string>& titles, int remembered_chapter);
