// Documents of the page editor: a file read into a list of lines and written
// back with what lay beyond them, and a page moved between the list and the
// page buffer. A document file has no page marks; a line's page is its
// position.
#include "editor/document.h"

#include <algorithm>
#include <cstdint>

#include "base/errors.h"
#include "base/globals.h"
#include "platform/files/bulk_files.h"
#include "platform/files/dos.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

constexpr size_t kBlock = size_t(1) << 16;

// Whether the file holds anything but blanks and line ends from offset on.
bool rest_has_text(const std::string& file, int64_t offset) {
    RecordFileHolder in;
    if (dos_open_user_file(file, in.file) != 0) return false;
    std::string block(kBlock, '\0');
    for (size_t got = 0;; offset += int64_t(got)) {
        if (dos_read_block(in.file, offset, block.data(), block.size(), got) != 0 || got == 0) return false;
        if (block.find_first_not_of(" \r\n", 0) < got) return true;
    }
}

// The file's bytes from offset to its end.
std::string rest_bytes(const std::string& file, int64_t offset) {
    std::string rest;
    RecordFileHolder in;
    if (dos_open_user_file(file, in.file) != 0) return rest;
    std::string block(kBlock, '\0');
    for (size_t got = 0;; offset += int64_t(got)) {
        if (dos_read_block(in.file, offset, block.data(), block.size(), got) != 0 || got == 0) return rest;
        rest.append(block, 0, got);
    }
}

std::string line_bytes(const std::vector<std::string>& document, size_t last) {
    std::string bytes;
    for (size_t i = 1; i <= last && i < document.size(); ++i) {
        std::string text = rtrim(document[i]);
        bytes += (text.empty() ? std::string(" ") : text) + "\r\n";
    }
    return bytes;
}

// The lines, then the old file's bytes from the tail on, into a new file
// that replaces the old one.
int write_with_tail(const std::string& file, const std::string& bytes, int64_t tail_offset) {
    std::string host;
    if (int err = dos_resolve_user_path(file, host)) return err;
    FileReplacement r;
    int err = replace_begin_host(host, int64_t(bytes.size()), r);
    if (!err) err = replace_write(r, bytes.data(), bytes.size());
    if (!err && tail_offset >= 0) err = replace_copy_old(r, tail_offset);
    if (!err) return replace_commit(r);
    replace_abandon(r);
    return err;
}

}  // namespace

std::string block_file_name() { return program.home_dir + "PAX.ABL"; }

void load_document(const std::string& file, std::vector<std::string>& document, DocumentTail& tail, int width) {
    int16_t has_text = 0;
    size_t keep = size_t(std::max(width, 0));
    LinesRead read = read_lines(document, file, has_text, errors.last_error_code, 1, keep);
    for (size_t i = 1; i < document.size(); ++i)
        if (document[i].size() > keep) document[i].resize(keep);
    tail = DocumentTail{};
    if (errors.last_error_code != 0 || read.stop == LinesStop::end_of_file) return;
    tail.offset = read.end;
    tail.pad = read.stop == LinesStop::list_full;
}

std::vector<std::string> document_tail_lines(const std::string& file, const DocumentTail& tail) {
    std::vector<std::string> lines;
    if (!tail.pad || (tail.offset < 0 && !tail.replaced)) return lines;
    const std::string bytes = tail.replaced ? *tail.replaced : rest_bytes(file, tail.offset);
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(rtrim(line));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

void replace_document_tail(DocumentTail& tail, const std::vector<std::string>& lines) {
    size_t last = lines.size();
    while (last > 0 && rtrim(lines[last - 1]).empty()) --last;
    std::string bytes;
    for (size_t i = 0; i < last; ++i) {
        std::string text = rtrim(lines[i]);
        bytes += (text.empty() ? std::string(" ") : text) + "\r\n";
    }
    tail.replaced = bytes;
    tail.pad = true;
}

// With a rest after a full list every line is written, empty ones as one
// blank, so that the rest starts on the line it came from; a rest that
// begins at a ^Z follows the last line with text.
void save_document(const std::string& file, const std::vector<std::string>& document, const DocumentTail& tail) {
    int16_t has_text = 0;
    if (tail.replaced && !tail.replaced->empty()) {
        errors.last_error_code = 0;
        if (int err = write_with_tail(file, line_bytes(document, document.size() - 1) + *tail.replaced, -1))
            describe_error(errors.last_error_code, err);
        return;
    }
    bool keep_rest = !tail.replaced && tail.offset >= 0 && (!tail.pad || rest_has_text(file, tail.offset));
    if (!keep_rest) {
        write_lines(document, file, has_text, errors.last_error_code, 1);
        return;
    }
    int count = 0, last = 0;
    count_filled_lines(document, count, last, 1);
    std::string bytes = line_bytes(document, tail.pad ? document.size() - 1 : size_t(last));
    errors.last_error_code = 0;
    if (int err = write_with_tail(file, bytes, tail.offset)) describe_error(errors.last_error_code, err);
}

std::string document_file_bytes(const std::string& file, const std::vector<std::string>& document,
                                const DocumentTail& tail) {
    if (tail.replaced && !tail.replaced->empty()) return line_bytes(document, document.size() - 1) + *tail.replaced;
    bool keep_rest = !tail.replaced && tail.offset >= 0 && (!tail.pad || rest_has_text(file, tail.offset));
    int count = 0, last = 0;
    count_filled_lines(document, count, last, 1);
    std::string bytes = line_bytes(document, keep_rest && tail.pad ? document.size() - 1 : size_t(last));
    return keep_rest ? bytes + rest_bytes(file, tail.offset) : bytes;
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
