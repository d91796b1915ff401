// libcups, loaded when the first print job needs it.
//
// Linking libcups brings in some thirty libraries (Kerberos, GnuTLS, Avahi,
// D-Bus, ...) whose loading doubles the program's start-up time, although
// most sessions never print. So the program does not link it: the few CUPS
// calls the printer channel makes are defined here and forwarded to the real
// library, opened with dlopen on first use. Without libcups every call fails
// the way CUPS itself reports an unreachable server, and printing through
// CUPS ends with the printer-not-ready error.
#include <cups/cups.h>

#include <cstdarg>
#include <cstdio>

#include "platform/devices/lazy_library.h"

namespace {

// The single handle through which the forwarders below look up their real functions. Each
// forwarder has the exact name and signature of a CUPS call, so callers compiled against the CUPS
// header link to it unchanged. The decltype takes the pointer type from that header, but the name
// in quotes is plain text the compiler cannot check, so both must be changed together. The static
// pointer is set on a function's first call and kept, null included, so a failed lookup is not
// repeated by that function. Each fallback value is the one its caller would read as failure or as
// nothing found.
LazyLibrary cups{"libcups.so.2"};

}  // namespace

extern "C" {

int cupsAddOption(const char* name, const char* value, int num_options, cups_option_t** options) {
    static auto* fn = lazy_symbol<decltype(cupsAddOption)>(cups, "cupsAddOption");
    // The fallback returns the count it was given and leaves the array alone, so count and array
    // still agree: with 2 options before the call, the caller still holds 2.
    return fn ? fn(name, value, num_options, options) : num_options;
}

int cupsCancelJob(const char* name, int job_id) {
    static auto* fn = lazy_symbol<decltype(cupsCancelJob)>(cups, "cupsCancelJob");
    // CUPS returns 1 for a cancelled job, so 0 reads as failure.
    return fn ? fn(name, job_id) : 0;
}

cups_dinfo_t* cupsCopyDestInfo(http_t* http, cups_dest_t* dest) {
    static auto* fn = lazy_symbol<decltype(cupsCopyDestInfo)>(cups, "cupsCopyDestInfo");
    return fn ? fn(http, dest) : nullptr;
}

int cupsCreateJob(http_t* http, const char* name, const char* title, int num_options, cups_option_t* options) {
    static auto* fn = lazy_symbol<decltype(cupsCreateJob)>(cups, "cupsCreateJob");
    // Real job numbers are positive; 0 means no job was created.
    return fn ? fn(http, name, title, num_options, options) : 0;
}

ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
    static auto* fn = lazy_symbol<decltype(cupsDoRequest)>(cups, "cupsDoRequest");
    // The real call takes over the request here, so it must not be freed again on this path.
    if (fn) return fn(http, request, resource);
    // The real call consumes the request.
    static auto* free_request = lazy_symbol<decltype(ippDelete)>(cups, "ippDelete");
    // When the library could not be loaded at all, this pointer is null too, but then
    // ippNewRequest gave out no request to free.
    if (free_request) free_request(request);
    return nullptr;
}

ipp_status_t cupsFinishDocument(http_t* http, const char* name) {
    static auto* fn = lazy_symbol<decltype(cupsFinishDocument)>(cups, "cupsFinishDocument");
    return fn ? fn(http, name) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

void cupsFreeDestInfo(cups_dinfo_t* dinfo) {
    static auto* fn = lazy_symbol<decltype(cupsFreeDestInfo)>(cups, "cupsFreeDestInfo");
    // Skipping the call leaks nothing without the library, since cupsCopyDestInfo then returned
    // null.
    if (fn) fn(dinfo);
}

void cupsFreeDests(int num_dests, cups_dest_t* dests) {
    static auto* fn = lazy_symbol<decltype(cupsFreeDests)>(cups, "cupsFreeDests");
    if (fn) fn(num_dests, dests);
}

void cupsFreeOptions(int num_options, cups_option_t* options) {
    static auto* fn = lazy_symbol<decltype(cupsFreeOptions)>(cups, "cupsFreeOptions");
    if (fn) fn(num_options, options);
}

int cupsGetDestMediaDefault(http_t* http, cups_dest_t* dest, cups_dinfo_t* dinfo, unsigned flags, cups_size_t* size) {
    static auto* fn = lazy_symbol<decltype(cupsGetDestMediaDefault)>(cups, "cupsGetDestMediaDefault");
    // 0 means no default was found; size is left unwritten, so a caller must test the result
    // before reading it.
    return fn ? fn(http, dest, dinfo, flags, size) : 0;
}

cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance) {
    static auto* fn = lazy_symbol<decltype(cupsGetNamedDest)>(cups, "cupsGetNamedDest");
    return fn ? fn(http, name, instance) : nullptr;
}

const char* cupsGetOption(const char* name, int num_options, cups_option_t* options) {
    static auto* fn = lazy_symbol<decltype(cupsGetOption)>(cups, "cupsGetOption");
    return fn ? fn(name, num_options, options) : nullptr;
}

ipp_status_t cupsLastError(void) {
    static auto* fn = lazy_symbol<decltype(cupsLastError)>(cups, "cupsLastError");
    // An error status rather than a success one, so a caller that asks why a request returned null
    // does not find that all went well.
    return fn ? fn() : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

http_status_t cupsStartDocument(http_t* http, const char* name, int job_id, const char* docname, const char* format,
                                int last_document) {
    static auto* fn = lazy_symbol<decltype(cupsStartDocument)>(cups, "cupsStartDocument");
    return fn ? fn(http, name, job_id, docname, format, last_document) : HTTP_STATUS_ERROR;
}

const char* cupsUser(void) {
    static auto* fn = lazy_symbol<decltype(cupsUser)>(cups, "cupsUser");
    return fn ? fn() : "";
}

http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
    static auto* fn = lazy_symbol<decltype(cupsWriteRequestData)>(cups, "cupsWriteRequestData");
    return fn ? fn(http, buffer, length) : HTTP_STATUS_ERROR;
}

http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen, const char* scheme,
                                   const char* username, const char* host, int port, const char* resourcef, ...) {
    // The symbol differs from the enclosing function on purpose: variable arguments cannot be
    // passed on to another variadic function, so the text is formatted here and handed to the
    // variant that takes a finished resource.
    static auto* fn = lazy_symbol<decltype(httpAssembleURI)>(cups, "httpAssembleURI");
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    int n = vsnprintf(resource, sizeof resource, resourcef, ap);
    va_end(ap);
    // vsnprintf returns the length the whole text needs without its terminator, so 1023 characters
    // fit and 1024 would be cut. A cut resource would name something else, so it is refused, and
    // uri stays unwritten.
    if (!fn || n < 0 || size_t(n) >= sizeof resource) return HTTP_URI_STATUS_BAD_RESOURCE;
    return fn(encoding, uri, urilen, scheme, username, host, port, resource);
}

ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, const char* language,
                              const char* value) {
    static auto* fn = lazy_symbol<decltype(ippAddString)>(cups, "ippAddString");
    return fn ? fn(ipp, group, value_tag, name, language, value) : nullptr;
}

ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int num_values,
                               const char* language, const char* const* values) {
    static auto* fn = lazy_symbol<decltype(ippAddStrings)>(cups, "ippAddStrings");
    return fn ? fn(ipp, group, value_tag, name, num_values, language, values) : nullptr;
}

void ippDelete(ipp_t* ipp) {
    static auto* fn = lazy_symbol<decltype(ippDelete)>(cups, "ippDelete");
    if (fn) fn(ipp);
}

ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t value_tag) {
    static auto* fn = lazy_symbol<decltype(ippFindAttribute)>(cups, "ippFindAttribute");
    return fn ? fn(ipp, name, value_tag) : nullptr;
}

int ippGetInteger(ipp_attribute_t* attr, int element) {
    static auto* fn = lazy_symbol<decltype(ippGetInteger)>(cups, "ippGetInteger");
    // Without the library ippFindAttribute finds nothing, so a caller that checks its result does
    // not get as far as this 0.
    return fn ? fn(attr, element) : 0;
}

ipp_t* ippNewRequest(ipp_op_t op) {
    static auto* fn = lazy_symbol<decltype(ippNewRequest)>(cups, "ippNewRequest");
    // A null request can go through the ippAdd forwarders and cupsDoRequest when the library is
    // absent, as none of them dereferences it.
    return fn ? fn(op) : nullptr;
}

}  // extern "C"
