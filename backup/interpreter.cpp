// The interpreter's commands. Each works on DOS paths through the host
// layer and describes what it did in the lines a DOS console prints: one
// line per file copied and the count, or a listing with the free bytes.
// Failures print the program's own German error texts.
#include "backup/interpreter.h"

#include <cstdio>
#include <vector>

#include "backup/console.h"
#include "base/errors.h"
#include "platform/files/dos.h"
#include "platform/files/dos_copy.h"
#include "platform/text/cp437.h"
#include "ui/text.h"

namespace {

// A command line is split into words, the lower-cased first word picks a branch, and that branch
// appends console text to output and returns a CommandOutcome. Within this code only
// run_command_line writes to the console. Failures of "copy" and "dir" go through failure(), which
// keeps the printed text and the returned number in step; an unknown command has its own wording.
const std::string kEol = "\r\n";

// Runs of blanks and tabs count as one separator and give no empty words. Quotes have no special
// meaning and stay part of the word.
std::vector<std::string> split_words(const std::string& s) {
    std::vector<std::string> words;
    std::string w;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(w);
    return words;
}

// Text right-aligned in a field of the width, as the console's columns are.
std::string right(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// "A:\AT.N??" gives "A:\"; "C:\TOOLS\X" gives "C:\TOOLS\"; "X" gives "".
std::string dir_part(const std::string& path) {
    size_t sep = path.find_last_of("\\/");
    if (sep != std::string::npos) return path.substr(0, sep + 1);
    // A drive without a separator keeps just its prefix: "A:X" gives "A:", so the name stays
    // relative to that drive's current directory.
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

// A directory path that a name can be appended to.
std::string with_separator(const std::string& dir) {
    // A bare "C:" is left alone because "C:\" would name the root instead of the drive's current
    // directory; an empty dir stays empty so that the name stays relative.
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/' || dir.back() == ':') return dir;
    return dir + "\\";
}

// An ending of "\", "/" or ":" decides it without asking the disk; a path such as "C:\TOOLS"
// counts only when dos_is_dir finds it.
bool names_directory(const std::string& path) {
    return path.empty() || path.back() == '\\' || path.back() == '/' || path.back() == ':' || dos_is_dir(path);
}

// Builds a fresh outcome, so a caller that has already counted copies must put the count back
// itself.
CommandOutcome failure(int error, const std::string& file, std::string& output) {
    CommandOutcome out;
    out.error = error;
    out.failed_file = file;
    output += error_text(error) + kEol;
    return out;
}

std::string copied_line(int n) { return right(std::to_string(n), 9) + " Datei(en) kopiert" + kEol; }

// The source files of a copy, as DOS paths; none when nothing matches.
int copy_sources(const std::string& source, std::vector<std::string>& sources) {
    std::string pattern = source;
    if (dos_is_dir(source)) pattern = with_separator(source) + "*.*";
    std::vector<std::string> names;
    int err = dos_match_files(pattern, names);
    if (err) return err;
    std::string dir = dir_part(pattern);
    for (const std::string& name : names) sources.push_back(dir + name);
    return 0;
}

// Finds the sources first, then either joins them onto one target file or copies them one by one
// into a directory. Without a second argument the target is the current drive. Once the arguments
// are accepted, every way out prints the count line, even after a failure.
CommandOutcome copy_command(const std::vector<std::string>& args, std::string& output) {
    if (args.size() > 2) return failure(dos_error::bad_file_name, args[2], output);
    if (args.empty()) return failure(dos_error::bad_file_name, "", output);
    const std::string source = args[0];
    const std::string target = args.size() > 1 ? args[1] : current_drive();
    std::vector<std::string> sources;
    int err = copy_sources(source, sources);
    if (err || sources.empty()) {
        output += to_upper(source) + kEol;
        CommandOutcome out = failure(err ? err : dos_error::file_not_found, to_upper(source), output);
        // True only when the search itself worked and matched nothing. The backup menu's run_lines
        // relies on it to pass over an absent memo or chapter, since error is set in this case as
        // well.
        out.nothing_found = !err;
        output += copied_line(0);
        return out;
    }
    CommandOutcome out;
    bool into_directory = names_directory(target);
    if (!into_directory) {
        // Several files onto one file are joined, in order, as DOS does.
        for (const std::string& s : sources) output += to_upper(s) + kEol;
        if (sources.size() == 1 && dos_same_file(sources[0], target)) {
            output += "Die Datei kann nicht auf sich selbst kopiert werden!" + kEol;
        } else if ((err = dos_copy_files(sources, target)) != 0) {
            out = failure(err, to_upper(target), output);
        } else {
            // Joined sources count as one file, however many there were.
            out.files_copied = 1;
        }
        output += copied_line(out.files_copied);
        return out;
    }
    for (const std::string& s : sources) {
        output += to_upper(s) + kEol;
        // The colon separates too, so "A:X" gives "X". With the target "C:\TOOLS", the source
        // "A:\AT.N1" goes to "C:\TOOLS\AT.N1".
        size_t sep = s.find_last_of("\\/:");
        std::string name = sep == std::string::npos ? s : s.substr(sep + 1);
        std::string dest = with_separator(target) + name;
        // A file that is its own target is neither counted nor an error, and the remaining sources
        // are still copied.
        if (dos_same_file(s, dest)) {
            output += "Die Datei kann nicht auf sich selbst kopiert werden!" + kEol;
            continue;
        }
        err = dos_copy_files({s}, dest);
        if (err) {
            // failure() returns a count of 0, so the files copied before it are carried across for
            // the count line.
            int copied = out.files_copied;
            out = failure(err, to_upper(dest), output);
            out.files_copied = copied;
            break;  // as DOS, the copy stops at the first failure
        }
        ++out.files_copied;
    }
    output += copied_line(out.files_copied);
    return out;
}

std::string pad(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string listing_line(const DosDirEntry& e) {
    size_t dot = e.name.find_last_of('.');
    // A leading dot starts no extension: the whole name is then the base.
    std::string base = dot == std::string::npos || dot == 0 ? e.name : e.name.substr(0, dot);
    std::string ext = dot == std::string::npos || dot == 0 ? "" : e.name.substr(dot + 1);
    // "AT.N1" becomes "AT" padded to 8, a blank and "N1" padded to 3, 12 characters in all. A name
    // beyond 8.3 is shown whole and is not cut, so one over 12 characters shifts the columns after
    // it.
    std::string name = base.size() > 8 || ext.size() > 3 ? pad(e.name, 12) : pad(base, 8) + " " + pad(ext, 3);
    std::string size = e.is_dir ? "<DIR>         " : right(grouped_number(e.size), 14);
    char when[32];
    std::snprintf(when, sizeof when, " %02d.%02d.%02d  %2d:%02d", e.day, e.month, e.year % 100, e.hour, e.minute);
    return name + " " + size + when + kEol;
}

char drive_letter_of(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return upper_char(path[0]);
    return current_drive()[0];
}

// Free bytes of a drive, -1 when it is not ready; the current drive stays.
long long free_bytes_of(char letter) {
    // disk_free takes no drive, so the wanted one is made current while it is asked.
    std::string remembered = current_drive();
    if (select_drive(std::string(1, letter) + ":") != 0) return -1;
    long long free = disk_free();
    select_drive(remembered);
    return free;
}

CommandOutcome dir_command(const std::vector<std::string>& args, std::string& output) {
    std::string path = args.empty() ? current_drive() + "\\" : args[0];
    std::vector<DosDirEntry> entries;
    int err = dos_list_dir(path, entries);
    if (err) return failure(err, to_upper(path), output);
    char letter = drive_letter_of(path);
    std::string shown = dos_is_dir(path) ? to_upper(path) : to_upper(dir_part(path));
    if (shown.size() == 2 && shown[1] == ':') shown += "\\";
    // The length test spares a root such as "A:\", while "C:\TOOLS\" loses its final separator.
    if (shown.size() > 3 && (shown.back() == '\\' || shown.back() == '/')) shown.pop_back();
    output += " Datenträger in Laufwerk "_cp + std::string(1, letter) + " hat keine Bezeichnung" + kEol;
    output += " Verzeichnis von " + shown + kEol + kEol;
    long long total = 0;
    for (const DosDirEntry& e : entries) {
        output += listing_line(e);
        total += e.size;
    }
    // The fields add up to 9 + 10 + 15 = 34 characters before " Bytes", the width used for the
    // free bytes below, so both numbers end in the same column.
    output +=
        right(std::to_string(entries.size()), 9) + " Datei(en)" + right(grouped_number(total), 15) + " Bytes" + kEol;
    long long free = free_bytes_of(letter);
    // A drive that is not ready (-1) shows 0 bytes free; the listing still counts as a success.
    output += right(grouped_number(free < 0 ? 0 : free), 34) + " Bytes frei" + kEol;
    return CommandOutcome{};
}

}  // namespace

std::string grouped_number(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), s;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever the digits still to come are a multiple of three: in 12345 that
        // is at i = 2, with 3 left, giving "12.345".
        if (i > 0 && (digits.size() - i) % 3 == 0) s += '.';
        s += digits[i];
    }
    return n < 0 ? "-" + s : s;
}

CommandOutcome interpret_command(const std::string& line, std::string& output) {
    std::vector<std::string> words = split_words(line);
    if (words.empty()) return CommandOutcome{};
    std::string command = to_lower(words[0]);
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (command == "cls") {
        CommandOutcome out;
        out.clears_screen = true;
        return out;
    }
    if (command == "echo") {
        size_t at = line.find_first_not_of(" \t");
        // The text is cut from the line itself, not from the words, so its inner blanks survive.
        // The 5 is "echo" and one separator; a line with nothing after them prints the status text
        // instead.
        std::string text = line.size() > at + 5 ? line.substr(at + 5) : std::string();
        output += (text.empty() ? std::string("ECHO ist eingeschaltet") : text) + kEol;
        return CommandOutcome{};
    }
    if (command == "copy") return copy_command(args, output);
    if (command == "dir") return dir_command(args, output);
    output += "Befehl oder Dateiname nicht gefunden" + kEol;
    CommandOutcome out;
    out.error = dos_error::file_not_found;
    out.failed_file = to_upper(words[0]);
    return out;
}

// The output is written only after the command has finished, so a copy's file names appear when
// the copying is over. That is why the backup menu sends "echo Kopiere" as a line of its own
// beforehand. The clearing comes before the writing, or it would wipe the command's own output.
CommandOutcome run_command_line(const std::string& line) {
    std::string output;
    CommandOutcome out = interpret_command(line, output);
    if (out.clears_screen) console_clear();
    console_write(output);
    return out;
}
