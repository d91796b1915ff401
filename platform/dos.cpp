// DOS drives and paths over host directories (being built).
#include "platform/dos.h"

// Gives each drive, path and file call a fixed answer without touching the host's disk or keeping
// any state between calls. Path lookups, whole-file writes and record calls fail with 71
// (drive_not_ready), while whole-file reads, deletes and size queries fail with 53
// (file_not_found).
void dos_init() {}
std::string program_dir_of() { return "C:\\"; }
std::string current_drive() { return "C:"; }
int select_drive(const std::string&) { return 0; }
int64_t disk_free() { return -1; }
// 0 means no match here, not success: a hit would be -1.
int find_first(const std::string&) { return 0; }
int32_t found_size() { return 0; }
std::vector<std::string> dos_glob(const std::string&) { return {}; }
// Clears the output before failing, so a caller's reused string keeps no earlier path.
int dos_resolve(const std::string&, std::string& host_path) { host_path.clear(); return 71; }
int dos_resolve_user_path(const std::string&, std::string& host_path) { host_path.clear(); return 71; }
bool dos_wildcard_match(const std::string&, const std::string&) { return false; }
int dos_read_file(const std::string&, std::string& bytes) { bytes.clear(); return 53; }
int dos_write_file(const std::string&, const std::string&) { return 71; }
int dos_write_user_file(const std::string&, const std::string&) { return 71; }
int dos_delete(const std::string&) { return 53; }
bool dos_exists(const std::string&) { return false; }
int dos_file_size(const std::string&, int64_t& size) { size = 0; return 53; }
int record_open(const std::string&, RecordFile&) { return 71; }
// The buffer stays as the caller left it, without zero filling.
int record_read(RecordFile&, int64_t, char*, int) { return 71; }
int record_write(RecordFile&, int64_t, const char*, int) { return 71; }
int record_length(RecordFile&, int64_t& len) { len = 0; return 71; }
void record_close(RecordFile& f) { f.fd = -1; }
// Every errno, even 0, maps to 57 (device_io).
int dos_error_from_errno(int) { return 57; }
void dos_inject_write_fault(int, int) {}
