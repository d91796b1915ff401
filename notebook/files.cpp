// Notebook files: chapter and title file names, the page geometry and the
// titles file.
#include "notebook/files.h"

#include <algorithm>
#include <cstdint>

#include "ui/lines.h"
#include "ui/text.h"

// Derives a notebook's file names from its stem and moves the titles list to and from disk, with
// the remembered chapter travelling as text in front of the titles.
int lines_per_page_for_rows(int rows) { return rows >= 50 ? 42 : 15; }

std::string chapter_file_name(const std::string& stem, int chapter) { return stem + ".N" + std::to_string(chapter); }

std::string titles_file_name(const std::string& stem) { return stem + ".N0"; }

void load_titles(const std::string& stem, std::vector<std::string>& titles, int& remembered_chapter) {
    titles.assign(chapter_count + 1, std::string());
    int16_t has_text = 0, error = 0;
    read_lines(titles, titles_file_name(stem), has_text, error, 0);
    remembered_chapter = number_int(titles[0]);
    // A number outside 0 to 15, such as 16, becomes 0, so the result always fits the titles list.
    if (remembered_chapter < 0 || remembered_chapter > chapter_count) remembered_chapter = 0;
}

int16_t save_titles(const std::string& stem, std::vector<std::string>& titles, int remembered_chapter) {
    // Brings the caller's own list to 16 elements before element 0 is overwritten.
    titles.resize(chapter_count + 1);
    titles[0] = number_text(remembered_chapter);
    int16_t has_text = 0, error = 0;
    write_lines(titles, titles_file_name(stem), has_text, error, 0);
    return error;
}
