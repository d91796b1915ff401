// The DOS error numbers the host layer reports; 0 means none. Every file and
// printer operation returns one of these, and base/errors.h gives each
// its German text.
#pragma once

namespace dos_error {
inline constexpr int no_answer = 24;           // the device took nothing within its deadline
inline constexpr int hardware = 25;            // hardware failure
inline constexpr int printer_not_ready = 27;   // printer off, stopped or out of paper
inline constexpr int file_not_found = 53;      // the file does not exist
inline constexpr int device_io = 57;           // input/output error of a device
inline constexpr int disk_full = 61;           // no space left (also a quota or size limit)
inline constexpr int no_data = 62;             // a read found nothing within the file
inline constexpr int bad_file_name = 64;       // a name DOS would refuse
inline constexpr int device_unavailable = 68;  // the device is not there
inline constexpr int write_protected = 70;     // read-only medium or no permission
inline constexpr int drive_not_ready = 71;     // a drive letter that is not set up
inline constexpr int disk_defect = 72;         // the medium is damaged
inline constexpr int access_denied = 75;       // busy, a directory, or otherwise not a plain file
inline constexpr int path_not_found = 76;      // a directory of the path is missing
// Not a DOS number: another program changed the file since it was read, so
// nothing was written; the caller asks or rescues instead of showing an error.
inline constexpr int changed_outside = -2;

// The number for a failed read: a denied read is a locked file (75), never
// a write-protected medium (70, which a denied write means).
inline constexpr int read_error(int e) { return e == write_protected ? access_denied : e; }
}  // namespace dos_error
