// DOS drives, paths and wildcards over host directories. A DOS path is CP437
// bytes; each of its components is looked up in the host directory, exact
// spelling first, then ignoring case, and a name that does not exist yet is
// used as spelled (its UTF-8 form). Also the errno to DOS number mapping and
// the tests' fault injection.
#include "platform/files/dos.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files/data_dir.h"
#include "platform/files/dos_error.h"
#include "platform/files/dos_internal.h"
#include "platform/text/case_fold.h"
#include "platform/text/cp437.h"

namespace dos_internal {

// Maps DOS paths onto host directories, with this one object holding the state shared by the whole
// layer. dos_init fills it, and ensure_init runs that on first use, so entry points that read the
// state call ensure_init first. A path is taken apart by parse_dos_path, walked down from its
// drive's directory by resolve_dir and completed by resolve_parsed. dos_resolve adds the refusal
// of wildcards, while dos_glob matches them against the directory that resolve_dir found.
DosState dos;

}  // namespace dos_internal

using namespace dos_internal;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string data_home() {
    std::string xdg = env("XDG_DATA_HOME");
    return xdg.empty() ? user_home() + "/.local/share" : xdg;
}

// Host directory of a drive other than C: (upper case), "" when it has none.
std::string drive_dir_of(char letter) {
    std::string name = std::string("GEDAN_DRIVE_") + letter;
    std::string dir = env(name.c_str());
    // Only A: and B: have a default directory; any other letter without its variable stays empty,
    // which drive_root reports as not ready.
    if (dir.empty() && (letter == 'A' || letter == 'B')) dir = data_home() + "/gedan-drives/" + letter;
    return dir;
}

// Host directory of a drive letter (upper case), or drive_not_ready.
int drive_root(char letter, std::string& dir) {
    ensure_init();
    if (letter < 'A' || letter > 'Z') return dos_error::drive_not_ready;
    if (letter == 'C') {
        dir = dos.home;
        // C: is not created here; only dos_init does that, so a home that has vanished shows up as
        // a drive that is not ready.
        return is_directory(dir) ? 0 : dos_error::drive_not_ready;
    }
    dir = drive_dir_of(letter);
    // Only a default directory is created. One named by the variable must exist already, otherwise
    // a missing mount would be replaced by an empty directory. The result can be ignored because
    // the next line checks the directory.
    if (!dir.empty() && env((std::string("GEDAN_DRIVE_") + letter).c_str()).empty()) make_dirs(dir, 0700);
    return !dir.empty() && is_directory(dir) ? 0 : dos_error::drive_not_ready;
}

// Bytes DOS refuses in a name.
bool bad_name(const std::string& s) {
    // The cast keeps CP437 bytes from 0x80 up from counting as negative and so as control
    // characters. "*" and "?" pass, because patterns are parsed the same way; dos_resolve refuses
    // them later.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '"' || c == '<' || c == '>' || c == '|')
            return true;
    return false;
}

// Host name of an existing entry matching a CP437 name, exact spelling first.
bool find_entry(const std::string& dir, const std::string& name, std::string& host_name) {
    std::string exact = cp437::to_utf8(name);
    struct stat st {};
    // lstat, so a symbolic link whose target is missing still counts as an existing entry.
    if (lstat((dir + "/" + exact).c_str(), &st) == 0) {
        host_name = exact;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::string wanted = to_upper(name);
    std::vector<std::string> hits;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry.size() != exact.size()) continue;  // folding keeps the UTF-8 length
        std::string cp = cp437::from_utf8(entry);
        // A name that does not survive the way to CP437 and back cannot be written as a DOS name,
        // so it must not match by its converted form.
        if (cp437::to_utf8(cp) == entry && to_upper(cp) == wanted) hits.push_back(entry);
    }
    closedir(d);
    if (hits.empty()) return false;
    // readdir has no defined order; sorting makes the choice among several spellings repeatable.
    // For "brief.txt", "BRIEF.TXT" wins over "Brief.txt".
    std::sort(hits.begin(), hits.end());
    host_name = hits.front();
    return true;
}

// Case-insensitive match of one part (name or extension) with ? and *.
bool match_part(const std::string& pat, const std::string& s) {
    // reach[j]: the pattern read so far can match the first j characters of s.
    std::vector<char> reach(s.size() + 1, 0), next(s.size() + 1, 0);
    reach[0] = 1;
    for (char pc : pat) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t j = 0; j <= s.size(); ++j) {
            if (!reach[j]) continue;
            if (pc == '*') {
                // The smallest reachable j already covers every later position, so the loop can
                // stop after it.
                for (size_t k = j; k <= s.size(); ++k) next[k] = 1;
                break;
            }
            if (pc == '?') {
                if (j < s.size()) next[j + 1] = 1;
                else next[j] = 1;  // "?" may stand for nothing at the end
            } else if (j < s.size() && upper_char(pc) == upper_char(s[j])) {
                next[j + 1] = 1;
            }
        }
        reach.swap(next);
    }
    // The whole of s must be used up; an empty pattern therefore matches only an empty part.
    return reach[s.size()];
}

// Splits at the last dot: "A.B.C" gives "A.B" and "C". Without a dot the extension is empty, so
// "README" and "README." split alike.
void split_name(const std::string& name, std::string& base, std::string& ext) {
    size_t dot = name.find_last_of('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
    ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

namespace dos_internal {

bool is_directory(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ensure_init() {
    if (!dos.initialised) dos_init();
}

bool is_wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// There is no current directory: "A:X" and "A:\X" parse alike, both from the root. "a:\X\..\AT.N1"
// gives drive A and the single part "AT.N1"; a path without a letter takes the current drive.
int parse_dos_path(const std::string& path, DosPath& out) {
    ensure_init();
    out = DosPath{};
    out.drive = dos.current;
    size_t i = 0;
    if (path.size() >= 2 && path[1] == ':') {
        out.drive = upper_char(path[0]);
        if (out.drive < 'A' || out.drive > 'Z') return dos_error::bad_file_name;
        i = 2;
    }
    std::string part;
    // Runs one step past the end, so that the last component is handled like one followed by a
    // separator.
    for (; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '\\' && path[i] != '/') {
            part += path[i];
            continue;
        }
        if (part == "..") {
            if (!out.parts.empty()) out.parts.pop_back();  // never above the root
        } else if (!part.empty() && part != ".") {
            // The limit applies to the UTF-8 form, since the host counts bytes and a CP437 umlaut
            // takes two.
            if (bad_name(part) || cp437::to_utf8(part).size() > NAME_MAX) return dos_error::bad_file_name;
            out.parts.push_back(part);
        }
        part.clear();
    }
    return 0;
}

int resolve_dir(const DosPath& p, std::string& dir) {
    int err = drive_root(p.drive, dir);
    if (err) return err;
    // Written as k + 1 because size() - 1 would wrap around for a bare drive root, which has no
    // parts.
    for (size_t k = 0; k + 1 < p.parts.size(); ++k) {
        std::string host_name;
        if (!find_entry(dir, p.parts[k], host_name)) return dos_error::path_not_found;
        dir += "/" + host_name;
        if (!is_directory(dir)) return dos_error::path_not_found;
    }
    return 0;
}

int resolve_parsed(const DosPath& p, std::string& host) {
    int err = resolve_dir(p, host);
    if (err || p.parts.empty()) return err;
    std::string host_name;
    // A missing last component is no error here, so that new files can be named; a bare root
    // returned above with the drive's own directory.
    if (!find_entry(host, p.parts.back(), host_name)) host_name = cp437::to_utf8(p.parts.back());
    host += "/" + host_name;
    return 0;
}

mode_t new_file_mode() {
    // The umask can only be read by setting it, so the old value is put back at once. A umask of
    // 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::string user_home() {
    const char* h = std::getenv("HOME");
    if (h && *h) return h;
    passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string("/");
}

bool make_dirs(const std::string& path, mode_t mode) {
    if (path.empty() || is_directory(path)) return !path.empty();
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_dirs(path.substr(0, slash), mode)) return false;
    // EEXIST is accepted if a directory is there: another process may have made it, or a trailing
    // slash led the recursion to create it already.
    return mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && is_directory(path));
}

bool injected_fault() {
    if (dos.fault_count <= 0 || dos.fault_errno == 0) return false;
    --dos.fault_count;
    errno = dos.fault_errno;
    return true;
}

}  // namespace dos_internal

void dos_init(bool create_home) {
    // Starting afresh also returns to drive C: and drops injected faults and simulated free space.
    dos = DosState{};
    dos.initialised = true;
    dos.home = env("GEDAN_HOME");
    if (dos.home.empty()) dos.home = data_home() + "/gedan";
    while (dos.home.size() > 1 && dos.home.back() == '/') dos.home.pop_back();
    if (create_home) make_dirs(dos.home, 0700);
}

std::string dos_home_dir() {
    ensure_init();
    return dos.home;
}

bool dos_home_chosen() { return !env("GEDAN_HOME").empty(); }

std::vector<std::string> dos_drive_dirs() {
    ensure_init();
    std::vector<std::string> dirs;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // C: is left out here. Unlike drive_root, this creates no default directories; it lists
        // only those already present.
        std::string dir = letter == 'C' ? std::string() : drive_dir_of(letter);
        if (!dir.empty() && is_directory(dir)) dirs.push_back(dir);
    }
    return dirs;
}

std::string dos_drive_host_dir(char letter) {
    ensure_init();
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    return letter == 'C' ? dos.home : drive_dir_of(letter);
}

bool dos_host_is_directory(const std::string& host_path) { return is_directory(host_path); }

bool dos_drive_writable(char letter) {
    const std::string dir = dos_drive_host_dir(letter);
    // Creating entries in a directory needs search permission as well as write permission.
    return !dir.empty() && access(dir.c_str(), W_OK | X_OK) == 0;
}

bool dos_home_missing() {
    ensure_init();
    struct stat st {};
    // Only a home that does not exist counts as missing; one that cannot be reached for another
    // reason gives false.
    return stat(dos.home.c_str(), &st) != 0 && errno == ENOENT;
}

std::string program_dir_of() { return "C:\\"; }

std::string current_drive() {
    ensure_init();
    return std::string(1, dos.current) + ":";
}

int select_drive(const std::string& drive) {
    if (drive.empty() || (drive.size() > 1 && drive[1] != ':')) return dos_error::drive_not_ready;
    char letter = upper_char(drive[0]);
    std::string dir;
    if (drive_root(letter, dir) != 0) return dos_error::drive_not_ready;
    // Set only once the drive has proved ready, so a failed change keeps the old drive.
    dos.current = letter;
    return 0;
}

int64_t disk_free() {
    ensure_init();
    std::string dir;
    if (drive_root(dos.current, dir) != 0) return -1;
    if (dos.fake_free[dos.current - 'A'] >= 0) return dos.fake_free[dos.current - 'A'];
    struct statvfs vfs {};
    if (statvfs(dir.c_str(), &vfs) != 0) return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

std::vector<std::string> dos_glob(const std::string& pattern) {
    std::vector<std::string> found;
    DosPath p;
    std::string dir;
    // Each failure gives an empty list, so callers cannot tell a bad path from no match.
    if (parse_dos_path(pattern, p) != 0 || p.parts.empty() || resolve_dir(p, dir) != 0) return found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        // Leaving out the lock file also keeps a wildcard dos_delete from removing it.
        if (entry == "." || entry == ".." || entry == data_dir_lock_name()) continue;
        std::string cp = cp437::from_utf8(entry);
        if (cp437::to_utf8(cp) != entry || !dos_wildcard_match(p.parts.back(), cp)) continue;
        struct stat st {};
        std::string host = dir + "/" + entry;
        if (stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(host);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

int find_first(const std::string& pattern) {
    std::vector<std::string> found = dos_glob(pattern);
    dos.found_size = 0;
    if (found.empty()) return 0;
    struct stat st {};
    // Sizes beyond the 32-bit range are capped: a 3 GB file reports 2147483647.
    if (stat(found.front().c_str(), &st) == 0) dos.found_size = int32_t(std::min<off_t>(st.st_size, INT32_MAX));
    // -1 means found and 0 means nothing found; neither is an error number.
    return -1;
}

int32_t found_size() { return dos.found_size; }

int dos_resolve(const std::string& dos_path, std::string& host_path) {
    host_path.clear();
    DosPath p;
    int err = parse_dos_path(dos_path, p);
    if (!err && !p.parts.empty() && is_wild(p.parts.back())) err = dos_error::bad_file_name;
    for (size_t k = 0; !err && k + 1 < p.parts.size(); ++k)
        if (is_wild(p.parts[k])) err = dos_error::bad_file_name;
    if (!err) err = resolve_parsed(p, host_path);
    // resolve_dir may have left a partial path behind; callers get an empty one on failure.
    if (err) host_path.clear();
    return err;
}

int dos_resolve_user_path(const std::string& typed, std::string& host_path) {
    host_path.clear();
    if (typed.empty()) return dos_error::bad_file_name;
    // A NUL byte would cut the path short once it is passed on as a C string.
    if (typed.find('\0') != std::string::npos) return dos_error::bad_file_name;
    // A leading "/" means a host path here, whereas dos_resolve would start at the root of the
    // current drive.
    if (typed[0] == '/') {
        host_path = cp437::to_utf8(typed);
        return 0;
    }
    if (typed.size() >= 2 && typed[0] == '~' && typed[1] == '/') {
        host_path = user_home() + cp437::to_utf8(typed.substr(1));
        return 0;
    }
    return dos_resolve(typed, host_path);
}

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    std::string pat_base, pat_ext, base, ext;
    split_name(pattern, pat_base, pat_ext);
    split_name(name, base, ext);
    // "*.*" also matches names without an extension, as "*" matches the empty one; "*" alone
    // matches only such names.
    return match_part(pat_base, base) && match_part(pat_ext, ext);
}

int dos_error_from_errno(int e) {
    switch (e) {
    case 0: return 0;
    // Missing directories on the way are normally reported by resolve_dir as path_not_found before
    // a system call can fail with this.
    case ENOENT: return dos_error::file_not_found;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos_error::disk_full;
    case EACCES:
    case EPERM:
    case EROFS: return dos_error::write_protected;
    case ENOTDIR:
    case ELOOP: return dos_error::path_not_found;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return dos_error::bad_file_name;
    case EIO: return dos_error::device_io;
    case ENXIO:
    case ENODEV: return dos_error::device_unavailable;
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
    case EEXIST:
    case EAGAIN: return dos_error::access_denied;
    case ENOMEDIUM:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN: return dos_error::drive_not_ready;
    case EMEDIUMTYPE:
    case EUCLEAN:
    case EBADMSG: return dos_error::disk_defect;
    default: return dos_error::device_io;
    }
}

void dos_inject_write_fault(int err, int count) {
    dos.fault_errno = err;
    dos.fault_count = err ? count : 0;
    dos.fault_partial = -1;
}

void dos_inject_partial_write(int err, int bytes) {
    // Must come first, because it resets fault_partial.
    dos_inject_write_fault(err, 1);
    dos.fault_partial = err ? bytes : -1;
}

void dos_inject_disk_free(char drive, int64_t bytes) {
    char letter = upper_char(drive);
    // A negative value brings back the real figure.
    if (letter >= 'A' && letter <= 'Z') dos.fake_free[letter - 'A'] = bytes < 0 ? -1 : bytes;
}
