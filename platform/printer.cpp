// The printer channel's destinations on the host.
#include "platform/printer.h"

int printer_begin_job(int) { return 27; }
int printer_put(uint8_t) { return 27; }
int printer_end_job(bool) { return 0; }
int printer_job_depth() { return 0; }
void printer_set_device_calls(const PrinterDeviceCalls&) {}
void printer_set_timeout(double) {}
void printer_reload() {}
