// What the tests of the export and the import share: card records built
// from texts, and running a command with its output and messages captured.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cards/store.h"

// A 226-byte record: the date and up to four lines, padded with blanks.
inline std::string card_record(const std::string& date, std::vector<std::string> lines = {}) {
    std::string r = date;
    r.resize(card_date_size, ' ');
    lines.resize(card_line_count);
    for (std::string line : lines) {
        line.resize(card_line_size, ' ');
        r += line;
    }
    return r;
}

struct CommandRun {
    int status = -1;
    std::string out, err;
};

// Runs a command that writes to two streams.
inline CommandRun run_captured(const std::function<int(std::FILE*, std::FILE*)>& command) {
    auto read_all = [](std::FILE* f) {
        std::rewind(f);
        std::string s;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    };
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CommandRun r;
    r.status = command(out, err);
    r.out = read_all(out);
    r.err = read_all(err);
    std::fclose(out);
    std::fclose(err);
    return r;
}
