// The printer channel (LPT1 on the PC): where the print engine's bytes go.
//
// GEDAN_PRINTER selects the destination:
//   file:PATH      appended raw to a host file
//   device:PATH    raw to a printer device, status tested after every byte
//   cups:QUEUE     a CUPS job sent as text (cups: alone: the default queue)
//   cups-raw:QUEUE a CUPS job of the raw bytes
//   unset          cups: when CUPS has a default destination, else no printer
// Every call returns a DOS error number: 27 not ready / out of paper,
// 57 device I/O error, 24 no answer in time, 0 when all went well.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/dos_error.h"

// Opens the channel for one print action. Pairs nest: only the outermost pair
// opens and closes the destination, so a chapter printed in many blocks is one
// job. page_length (0 = none) lets a text job fit that many lines on a sheet.
int printer_begin_job(int page_length);
// One byte; the device's status is tested after it. code marks the bytes of
// the control-code lists, which a text job leaves out.
int printer_put(uint8_t byte, bool code = false);
// Ends the pair. With abort the outermost end drops what a job queue has not
// yet sent. Returns the error of finishing the job (a CUPS job that failed).
int printer_end_job(bool abort);
// Nesting depth of the open job (0 when none).
int printer_job_depth();

// --- test doubles --------------------------------------------------------------

// What a printer device reports after a byte: the write's errno (0 = written,
// EAGAIN = not taken yet) and the LPGETSTATUS bits.
struct PrinterDeviceCalls {
    int (*write_byte)(int fd, uint8_t byte) = nullptr;  // returns 0 or an errno
    int (*get_status)(int fd, int& status) = nullptr;   // returns 0 or an errno
};
// Replaces the device's write and status calls (nullptr fields: the real ones).
void printer_set_device_calls(const PrinterDeviceCalls& calls);
// Seconds without progress before a device or CUPS job counts as timed out
// (GEDAN_PRINTER_TIMEOUT overrides the default of 10; tests set it directly;
// a negative value goes back to the environment's).
void printer_set_timeout(double seconds);
// Reads GEDAN_PRINTER again; the outermost printer_begin_job does so anyway.
void printer_reload();
