// The printer channel's destinations on the host: a file, a printer device
// tested after every byte, or a CUPS queue that gets one job per print action.
#include "platform/devices/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/dos_error.h"
#include "platform/files/end_signals.h"
#include "platform/text/cp437.h"

namespace {

constexpr int kNotReady = dos_error::printer_not_ready;
constexpr int kDeviceError = dos_error::device_io;
constexpr int kTimedOut = dos_error::no_answer;

enum class Kind { none, file, device, cups_text, cups_raw };

struct Channel {
    Kind kind = Kind::none;
    std::string target;  // host path or queue name ("" = default queue)
    int fd = -1;
    int depth = 0;        // open begin/end pairs
    int page_length = 0;  // of the outermost begin
    std::string pending;  // bytes not yet written (file) or the job (CUPS)
    double timeout_override = -1;
    PrinterDeviceCalls calls;
};
Channel channel;

// How long one step of a wait lasts: an ending signal is noticed within it.
constexpr int kWaitSliceMs = 50;

double now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void sleep_ms(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

double timeout_seconds() {
    if (channel.timeout_override >= 0) return channel.timeout_override;
    const char* env = std::getenv("GEDAN_PRINTER_TIMEOUT");
    if (env && *env) {
        char* end = nullptr;
        double v = std::strtod(env, &end);
        if (end != env && v >= 0 && std::isfinite(v)) return v;
    }
    return 10.0;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// GEDAN_PRINTER, or the default CUPS queue when it is unset.
void choose_destination() {
    const char* env = std::getenv("GEDAN_PRINTER");
    std::string destination = env ? env : "cups:";
    channel.kind = Kind::none;
    channel.target.clear();
    struct Prefix {
        const char* text;
        Kind kind;
    };
    for (Prefix p : {Prefix{"file:", Kind::file}, Prefix{"device:", Kind::device}, Prefix{"cups-raw:", Kind::cups_raw},
                     Prefix{"cups:", Kind::cups_text}}) {
        if (starts_with(destination, p.text)) {
            channel.kind = p.kind;
            channel.target = destination.substr(std::strlen(p.text));
            return;
        }
    }
}

// --- file ---------------------------------------------------------------------

int errno_to_printer_error(int e) { return e == ENOSPC ? kNotReady : kDeviceError; }

// Waits up to ms for the file to take bytes (a FIFO whose reader is slow);
// false when an ending signal came meanwhile.
bool wait_for_room(int ms) {
    pollfd p{channel.fd, POLLOUT, 0};
    poll(&p, 1, ms);
    return end_signal_noted() == 0;
}

// A FIFO without a reader cannot be opened for writing without waiting: it
// is opened without blocking and tried again until a reader comes, the
// printer's time-out passes (27) or the program is to end.
int file_open() {
    if (channel.target.empty()) return kNotReady;
    const double deadline = now_seconds() + timeout_seconds();
    for (;;) {
        channel.fd =
            open(channel.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
        if (channel.fd >= 0) return 0;
        if (errno != ENXIO && errno != EINTR) return kNotReady;
        if (end_signal_noted() || now_seconds() >= deadline) return kNotReady;
        sleep_ms(kWaitSliceMs);
    }
}

// Writes what is pending; a FIFO that takes nothing for the printer's
// time-out is one that does not answer (24).
int file_flush() {
    size_t done = 0;
    double deadline = now_seconds() + timeout_seconds();
    int err = 0;
    while (done < channel.pending.size() && !err) {
        ssize_t n = write(channel.fd, channel.pending.data() + done, channel.pending.size() - done);
        if (n > 0) {
            done += size_t(n);
            deadline = now_seconds() + timeout_seconds();
        } else if (n < 0 && errno == EINTR) {
            if (end_signal_noted()) err = kTimedOut;
        } else if (n < 0 && errno == EAGAIN) {
            if (now_seconds() >= deadline) err = kTimedOut;
            else if (!wait_for_room(kWaitSliceMs)) err = kTimedOut;
        } else {
            err = errno_to_printer_error(n < 0 ? errno : EIO);
        }
    }
    channel.pending.clear();
    return err;
}

int file_put(uint8_t b) {
    channel.pending += char(b);
    return channel.pending.size() >= 4096 ? file_flush() : 0;
}

// --- device ---------------------------------------------------------------------

int real_write_byte(int fd, uint8_t b) {
    ssize_t n = write(fd, &b, 1);
    if (n == 1) return 0;
    if (n == 0) return EAGAIN;
    return errno;
}

int real_get_status(int fd, int& status) { return ioctl(fd, LPGETSTATUS, &status) == 0 ? 0 : errno; }

int device_write(uint8_t b) {
    return (channel.calls.write_byte ? channel.calls.write_byte : real_write_byte)(channel.fd, b);
}

// The status bits that stop the printer; 0 when it can go on. A device that
// has no status (ENOTTY) is taken as ready.
int status_error() {
    int status = 0;
    int e = (channel.calls.get_status ? channel.calls.get_status : real_get_status)(channel.fd, status);
    if (e != 0) return 0;
    if (status & LP_POUTPA) return kNotReady;
    if (!(status & LP_PSELECD) || !(status & LP_PERRORP)) return kDeviceError;
    return 0;
}

int device_open() {
    channel.fd = open(channel.target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (channel.fd < 0) return errno == EIO ? kDeviceError : kNotReady;
    int abort_on_error = 1;
    ioctl(channel.fd, LPABORT, abort_on_error);  // not every device knows it
    return 0;
}

void wait_writable() {
    pollfd p{channel.fd, POLLOUT, 0};
    poll(&p, 1, 10);
    sleep_ms(2);  // poll says "ready" at once on devices that cannot tell
}

// Paper out first, then I/O errors, then the time-out; an ending signal
// ends the wait as the time-out does.
int device_put(uint8_t b) {
    double deadline = now_seconds() + timeout_seconds();
    for (;;) {
        int e = device_write(b);
        if (e == EINTR) continue;
        if (e == ENOSPC) return kNotReady;
        int status = status_error();
        if (status == kNotReady) return kNotReady;
        if (e != 0 && e != EAGAIN) return kDeviceError;
        if (status != 0) return status;
        if (e == 0) return 0;
        if (now_seconds() >= deadline || end_signal_noted()) return kTimedOut;
        wait_writable();
    }
}

// --- CUPS -----------------------------------------------------------------------

// CP437 to UTF-8 without the control bytes; line ends become LF.
std::string job_text(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        uint8_t b = uint8_t(ch);
        if (b == 10) out += '\n';
        else if (b >= 32 && b != 127) out += cp437::utf8_of(b);
    }
    return out;
}

cups_dest_t* find_dest() {
    return cupsGetNamedDest(CUPS_HTTP_DEFAULT, channel.target.empty() ? nullptr : channel.target.c_str(), nullptr);
}

// A reason that stops the printer for want of paper; "-warning" and "-report"
// forms only inform.
bool paper_reason(const std::string& reason) {
    for (const char* name : {"media-empty", "media-needed"}) {
        std::string n = name;
        if (reason == n || reason == n + "-error") return true;
    }
    return false;
}

// A stopped printer or one that wants paper is not ready.
bool printer_not_ready(cups_dest_t* dest) {
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    if (state && std::atoi(state) == IPP_PSTATE_STOPPED) return true;
    std::string list = reasons ? reasons : "";
    for (size_t pos = 0; pos <= list.size();) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos) comma = list.size();
        if (paper_reason(list.substr(pos, comma - pos))) return true;
        pos = comma + 1;
    }
    return false;
}

int cups_open() {
    cups_dest_t* dest = find_dest();
    if (!dest) return kNotReady;
    bool not_ready = printer_not_ready(dest);
    cupsFreeDests(1, dest);
    return not_ready ? kNotReady : 0;
}

// Text options that make a line hold 80 columns and, with a page length, one
// sheet hold exactly page_length lines, from the queue's default paper size.
int layout_options(cups_dest_t* dest, int num, cups_option_t** options) {
    double length_pt = 842, width_pt = 595;  // A4 when the queue does not say
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_size_t size{};
    if (info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.length > 0) {
        length_pt = size.length * 72.0 / 2540.0;
        width_pt = size.width * 72.0 / 2540.0;
        num = cupsAddOption("media", size.media, num, options);
    }
    if (info) cupsFreeDestInfo(info);
    const double edge = 36;  // half an inch all round
    char text[32];
    snprintf(text, sizeof text, "%d", int(edge));
    for (const char* side : {"page-top", "page-bottom", "page-left", "page-right"})
        num = cupsAddOption(side, text, num, options);
    if (channel.page_length > 0) {
        double lpi = (channel.page_length + 0.5) * 72.0 / (length_pt - 2 * edge);
        snprintf(text, sizeof text, "%.4f", lpi);
        num = cupsAddOption("lpi", text, num, options);
    }
    double cpi = std::max(10.0, 80.5 * 72.0 / (width_pt - 2 * edge));
    snprintf(text, sizeof text, "%.4f", cpi);
    num = cupsAddOption("cpi", text, num, options);
    return num;
}

int submit_job(cups_dest_t* dest, const std::string& data, const char* format, int& job_id) {
    cups_option_t* options = nullptr;
    int num = 0;
    if (channel.kind == Kind::cups_text) num = layout_options(dest, num, &options);
    const char* name = dest->name;
    job_id = cupsCreateJob(CUPS_HTTP_DEFAULT, name, "gedan", num, options);
    cupsFreeOptions(num, options);
    if (job_id <= 0) return kDeviceError;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name, job_id, "gedan", format, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob(name, job_id);
        return kDeviceError;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name);
        cupsCancelJob(name, job_id);
        return kDeviceError;
    }
    return cupsFinishDocument(CUPS_HTTP_DEFAULT, name) == IPP_STATUS_OK ? 0 : kDeviceError;
}

// The job's state; IPP_JSTATE_COMPLETED also for a job CUPS no longer keeps
// (its history may be switched off), 0 when CUPS could not be asked.
int job_state(int job_id) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job_id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    int state = 0;
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) state = IPP_JSTATE_COMPLETED;
    ipp_attribute_t* attr = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    if (attr) state = ippGetInteger(attr, 0);
    ippDelete(response);
    return state;
}

// Waits until CUPS has passed the job on; the deadline runs from the last
// change of its state.
int wait_for_job(const std::string& queue, int job_id) {
    double deadline = now_seconds() + timeout_seconds();
    int last = -1;
    for (;;) {
        int state = job_state(job_id);
        if (state == IPP_JSTATE_COMPLETED) return 0;
        if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) return kDeviceError;
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
        bool not_ready = !dest || printer_not_ready(dest);
        if (dest) cupsFreeDests(1, dest);
        if (not_ready || state == IPP_JSTATE_STOPPED) {
            cupsCancelJob(queue.c_str(), job_id);
            return kNotReady;
        }
        if (state != last) {
            last = state;
            deadline = now_seconds() + timeout_seconds();
        }
        if (now_seconds() >= deadline || end_signal_noted()) {
            cupsCancelJob(queue.c_str(), job_id);
            return kTimedOut;
        }
        sleep_ms(100);
    }
}

int cups_finish() {
    std::string data = channel.kind == Kind::cups_text ? job_text(channel.pending) : channel.pending;
    channel.pending.clear();
    if (data.empty()) return 0;
    cups_dest_t* dest = find_dest();
    if (!dest) return kNotReady;
    std::string queue = dest->name;
    int job_id = 0;
    int err = submit_job(dest, data, channel.kind == Kind::cups_text ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW, job_id);
    cupsFreeDests(1, dest);
    return err != 0 ? err : wait_for_job(queue, job_id);
}

// --- the channel ------------------------------------------------------------------

int open_destination() {
    switch (channel.kind) {
    case Kind::file: return file_open();
    case Kind::device: return device_open();
    case Kind::cups_text:
    case Kind::cups_raw: return cups_open();
    case Kind::none: return kNotReady;
    }
    return kNotReady;
}

int close_destination(bool abort) {
    int err = 0;
    switch (channel.kind) {
    case Kind::file: err = file_flush(); break;
    case Kind::cups_text:
    case Kind::cups_raw:
        if (abort) channel.pending.clear();
        else err = cups_finish();
        break;
    default: break;
    }
    if (channel.fd >= 0) close(channel.fd);
    channel.fd = -1;
    channel.pending.clear();
    return err;
}

}  // namespace

int printer_begin_job(int page_length) {
    if (channel.depth > 0) {
        channel.depth++;
        return 0;
    }
    choose_destination();
    channel.page_length = page_length;
    channel.pending.clear();
    int err = open_destination();
    if (err != 0) {
        if (channel.fd >= 0) close(channel.fd);
        channel.fd = -1;
        return err;
    }
    channel.depth = 1;
    return 0;
}

int printer_put(uint8_t byte, bool code) {
    if (channel.depth == 0) return kNotReady;
    switch (channel.kind) {
    case Kind::file: return file_put(byte);
    case Kind::device: return device_put(byte);
    case Kind::cups_text:
        if (!code) channel.pending += char(byte);
        return 0;
    case Kind::cups_raw: channel.pending += char(byte); return 0;
    case Kind::none: return kNotReady;
    }
    return kNotReady;
}

int printer_end_job(bool abort) {
    if (channel.depth == 0) return 0;
    if (--channel.depth > 0) return 0;
    return close_destination(abort);
}

int printer_job_depth() { return channel.depth; }

void printer_set_device_calls(const PrinterDeviceCalls& calls) { channel.calls = calls; }

void printer_set_timeout(double seconds) { channel.timeout_override = seconds; }

void printer_reload() { choose_destination(); }
