// Documents of the page editor: a file read into a list of lines and written
// back with what lay beyond them, and a page moved between the list and the
// page buffer. A document file has no page marks; a line's page is its
// position.
#include "editor/document.h"

#include <algorithm>
#include <cstdint>

#include "frame/base/errors.h"
#include "frame/base/globals.h"
#include "platform/dos.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// Byte offset just past the first n lines of data, with the line ends
// read_lines accepts (CR LF, lone CR, lone LF); data ends at a ^Z.
size_t offset_after_lines(const std::string& data, size_t n) {
    size_t pos = 0;
    for (size_t line = 0; line < n && pos < data.size(); ++line) {
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos) return data.size();
        pos = end + ((data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? 2 : 1);
    }
    return pos;
}

// The file's bytes after its first n lines, empty when nothing but blanks
// and line ends follows.
std::string bytes_after_lines(const std::string& file, size_t n) {
    std::string bytes;
    if (dos_read_user_file(file, bytes) != 0) return {};
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::string rest = bytes.substr(offset_after_lines(bytes, n));
    if (rest.find_first_not_of(" \r\n") == std::string::npos) return {};
    return rest;
}

}  // namespace

std::string block_file_name() { return program.home_dir + "PAX.ABL"; }

void load_document(const std::string& file, std::vector<std::string>& document, std::string& tail, int width) {
    int16_t has_text = 0;
    read_lines(document, file, has_text, errors.last_error_code, 1);
    for (size_t i = 1; i < document.size(); ++i)
        if (document[i].size() > size_t(std::max(width, 0))) document[i].resize(size_t(std::max(width, 0)));
    tail = errors.last_error_code == 0 && document.size() > 1 ? bytes_after_lines(file, document.size() - 1)
                                                              : std::string();
}

// Every line of the list is written, empty ones as one blank, so that the
// tail starts on the line it came from.
void save_document(const std::string& file, const std::vector<std::string>& document, const std::string& tail) {
    int16_t has_text = 0;
    if (tail.empty()) {
        write_lines(document, file, has_text, errors.last_error_code, 1);
        return;
    }
    std::string bytes;
    for (size_t i = 1; i < document.size(); ++i) {
        std::string text = rtrim(document[i]);
        bytes += (text.empty() ? std::string(" ") : text) + "\r\n";
    }
    bytes += tail;
    errors.last_error_code = 0;
    if (int err = dos_write_user_file(file, bytes)) describe_error(errors.last_error_code, err);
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
