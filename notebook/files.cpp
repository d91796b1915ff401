// Notebook files: names, geometry, titles and the transfer of chapters and
// pages. A chapter file has no page marks; a line's page is its position.
#include "notebook/files.h"

#include <algorithm>
#include <cstdint>

#include "frame/errors.h"
#include "frame/globals.h"
#include "platform/dos.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// Upper bound of the lines a file holds, from its line ends.
size_t file_line_estimate(const std::string& file) {
    std::string bytes;
    if (dos_read_user_file(file, bytes) != 0) return 0;
    return size_t(std::count(bytes.begin(), bytes.end(), '\n')) +
           size_t(std::count(bytes.begin(), bytes.end(), '\r')) + 1;
}

}  // namespace

int lines_per_page_for_rows(int rows) { return rows >= 50 ? 42 : 15; }

std::string chapter_file_name(const std::string& stem, int chapter) {
    return stem + ".N" + std::to_string(chapter);
}

std::string titles_file_name(const std::string& stem) { return stem + ".N0"; }

std::string block_file_name() { return program.home_dir + "PAX.ABL"; }

void load_titles(const std::string& stem, std::vector<std::string>& titles, int& remembered_chapter) {
    titles.assign(chapter_count + 1, std::string());
    int16_t has_text = 0, error = 0;
    read_lines(titles, titles_file_name(stem), has_text, error, 0);
    remembered_chapter = number_int(titles[0]);
    if (remembered_chapter < 0 || remembered_chapter > chapter_count) remembered_chapter = 0;
}

void save_titles(const std::string& stem, std::vector<std::string>& titles, int remembered_chapter) {
    titles.resize(chapter_count + 1);
    titles[0] = number_text(remembered_chapter);
    int16_t has_text = 0, error = 0;
    write_lines(titles, titles_file_name(stem), has_text, error, 0);
}

void load_document(const std::string& file, std::vector<std::string>& document, std::vector<std::string>& tail,
                   int width) {
    tail.clear();
    size_t own = document.empty() ? 0 : document.size() - 1;
    size_t wanted = std::max(own, file_line_estimate(file));
    std::vector<std::string> all(document.begin(), document.end());
    all.resize(wanted + 1);
    int16_t has_text = 0;
    read_lines(all, file, has_text, errors.last_error_code, 1);
    for (size_t i = 1; i <= own; ++i) document[i] = all[i].substr(0, size_t(std::max(width, 0)));
    size_t last = all.size() - 1;
    while (last > own && rtrim(all[last]).empty()) --last;
    for (size_t i = own + 1; i <= last; ++i) tail.push_back(all[i]);
}

void save_document(const std::string& file, const std::vector<std::string>& document,
                   const std::vector<std::string>& tail) {
    int16_t has_text = 0;
    if (tail.empty()) {
        write_lines(document, file, has_text, errors.last_error_code, 1);
        return;
    }
    std::vector<std::string> all(document.begin(), document.end());
    if (all.empty()) all.emplace_back();
    all.insert(all.end(), tail.begin(), tail.end());
    write_lines(all, file, has_text, errors.last_error_code, 1);
}

void copy_page_out(const std::vector<std::string>& document, int page, int lines_per_page, int width,
                   std::vector<std::string>& page_buffer) {
    page_buffer.assign(size_t(lines_per_page) + 1, std::string());
    for (int k = 1; k <= lines_per_page; ++k) {
        size_t i = size_t((page - 1) * lines_per_page + k);
        page_buffer[size_t(k)] = fit_width(i < document.size() ? document[i] : std::string(), size_t(width));
    }
}

void copy_page_in(std::vector<std::string>& document, int page, int lines_per_page,
                  const std::vector<std::string>& page_buffer) {
    for (int k = 1; k <= lines_per_page && size_t(k) < page_buffer.size(); ++k) {
        size_t i = size_t((page - 1) * lines_per_page + k);
        if (i < document.size()) document[i] = rtrim(page_buffer[size_t(k)]);
    }
}
