// Text-line files: a list of CP437 strings stored one line each, ended by
// CR LF. Empty elements are stored as one blank, trailing blanks are dropped,
// the file ends at the last non-blank element, and an all-blank list deletes
// it. Reading accepts CR LF, lone LF or lone CR and stops at a ^Z. The small
// shared utilities (dates, widening, pauses, splitting) live here too.
#include "ui/lines.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "base/errors.h"
#include "platform/files/dos.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

LineFiles line_files;

namespace {

constexpr size_t kBlockBytes = size_t(64) << 10;

bool is_blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

size_t first_index(int first) { return first < 0 ? 0 : size_t(first); }

// Splits a file into lines a block at a time, as far as the list goes.
struct LineSplitter {
    std::vector<std::string>& lines;
    size_t next;            // element the next line goes to
    std::string line;       // the line being read
    bool in_line = false;   // a byte of it has been read
    bool after_cr = false;  // an LF here belongs to the CR before it
    int16_t& has_text;
    size_t max_line_bytes;                    // what is kept of one line
    LinesStop stop = LinesStop::end_of_file;  // why it stopped taking bytes
    bool cut = false;                         // a line was longer than max_line_bytes

    bool full() const { return next >= lines.size(); }
    void finish_line() {
        std::string& to = lines[next];
        to = line == " " ? std::string() : line;
        if (!is_blank(to)) {
            has_text = -1;
            line_files.last_filled_line = int16_t(std::min<size_t>(next, INT16_MAX));
        }
        ++next;
        line.clear();
        in_line = false;
    }
    // Takes the block's bytes; gives how many it used (fewer when it stopped).
    size_t take(const char* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            char c = data[i];
            if (after_cr) {
                after_cr = false;
                if (c == '\n') continue;
            }
            if (full()) {
                stop = LinesStop::list_full;
                return i;
            }
            if (c == '\x1A') {
                if (in_line) finish_line();
                stop = LinesStop::eof_mark;
                return i;
            }
            if (c == '\r' || c == '\n') {
                finish_line();
                after_cr = c == '\r';
                continue;
            }
            in_line = true;
            if (line.size() < max_line_bytes) line += c;
            else cut = true;
        }
        return n;
    }
};

// BASIC's MID$: never beyond the text.
std::string mid(const std::string& s, size_t start1, size_t len) {
    if (start1 == 0 || start1 > s.size()) return {};
    return s.substr(start1 - 1, len);
}

}  // namespace

LinesRead read_lines(std::vector<std::string>& lines, const std::string& file, int16_t& has_text, int16_t& error,
                     int first, size_t max_line_bytes) {
    line_files.last_filled_line = 0;
    has_text = 0;
    error = 0;
    RecordFileHolder in;
    int err = dos_open_user_file(file, in.file);
    if (err) {
        describe_error(error, err);
        end_error_handling();
        return {};
    }
    LineSplitter split{lines, first_index(first), {}, false, false, has_text, max_line_bytes};
    // Left unfilled: zeroing it would write 16 pages for a file of a few lines.
    std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    int64_t offset = 0;
    for (;;) {
        size_t got = 0;
        if ((err = dos_read_block(in.file, offset, block.get(), kBlockBytes, got))) {
            describe_error(error, err);
            end_error_handling();
            break;
        }
        if (got == 0) {
            if (split.in_line && !split.full()) split.finish_line();
            break;
        }
        size_t used = split.take(block.get(), got);
        offset += int64_t(used);
        if (used < got) break;
        if (split.full() && !split.after_cr) {
            // Stopped exactly at a block's end: is there more?
            size_t more = 0;
            char probe = 0;
            if (dos_read_block(in.file, offset, &probe, 1, more) == 0 && more == 1) split.stop = LinesStop::list_full;
            break;
        }
    }
    return {split.stop, offset, split.cut};
}

void write_lines(const std::vector<std::string>& lines, const std::string& file, int16_t& has_text, int16_t& error,
                 int first) {
    error = 0;
    int count = 0, last = 0;
    count_filled_lines(lines, count, last, first);
    if (count == 0) {
        has_text = 0;
        int err = dos_delete_user_file(file);
        if (err && err != dos_error::file_not_found)
            describe_error(error, err);  // the old text would come back: say so
        return;
    }
    has_text = -1;
    int err = dos_write_user_file(file, line_file_bytes(lines, first, last));
    if (err) {
        describe_error(error, err);
        end_error_handling();
    }
}

std::string line_file_bytes(const std::vector<std::string>& lines, int first, int last) {
    std::string bytes;
    for (size_t i = first_index(first); i <= size_t(last) && i < lines.size(); ++i) {
        std::string text = rtrim(lines[i]);
        bytes += text.empty() ? std::string(" ") : text;
        bytes += "\r\n";
    }
    return bytes;
}

void count_filled_lines(const std::vector<std::string>& lines, int& count, int& last, int first) {
    for (size_t i = first_index(first); i < lines.size(); ++i) {
        if (is_blank(lines[i])) continue;
        ++count;
        last = int(i);
    }
}

void blank_to_space(std::string& text) {
    if (text.empty()) text = " ";
}

void delete_if_present(const std::string& file) { dos_delete_user_file(file); }

void german_date(const std::string& date, std::string& result) {
    result = mid(date, 4, 2) + "." + mid(date, 1, 2) + "." + mid(date, 7, 4);
}

std::string spread_to_width(const std::string& text, int width) {
    if (width <= 0) return {};
    const size_t w = size_t(width);
    std::string s = text.substr(0, w);
    size_t p = 0;  // where the next search for a double blank starts
    bool found_any = false;
    while (s.size() < w) {
        size_t q = s.find("  ", p);
        if (q == std::string::npos) {
            if (!found_any) return fit_width(s, w);
            p = 0;
            continue;
        }
        found_any = true;
        s.insert(q, 1, ' ');
        size_t after = s.find_first_not_of(' ', q);
        p = after == std::string::npos ? 0 : after;
    }
    return s;
}

void pause_then_close(double seconds) {
    if (wait_key_or_timeout(seconds)) read_key();
    if (window_depth() > 0) close_window();
}

void split_text(const std::string& text, char separator, int& count) {
    if (text.empty()) {
        count = 0;
        return;
    }
    // A text of nothing but separators has one part more than it has characters.
    line_files.split_parts.assign(text.size() + 2, std::string());
    std::string rest = text;
    count = 1;
    size_t q;
    while ((q = rest.find(separator)) != std::string::npos) {
        line_files.split_parts[size_t(count)] = rtrim(rest.substr(0, q));
        rest = ltrim(rest.substr(q + 1));
        ++count;
    }
    line_files.split_parts[size_t(count)] = rest;
}

std::vector<std::string> notice_lines(const std::string& text, size_t max_lines) {
    const char line_break = char(240);  // "≡"
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == line_break) lines.emplace_back();
        else lines.back() += c;
    }
    if (lines.size() > max_lines) lines.resize(max_lines);
    return lines;
}
