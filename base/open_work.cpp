// The registry of open work: a stack of save procedures, and the rescue
// files its saves wrote until the top of the program asks for them.
#include "base/open_work.h"

#include <cstring>
#include <exception>
#include <utility>

#include "platform/files/rescue.h"
#include "platform/text/cp437.h"

namespace {

struct Entry {
    size_t id;
    SaveOpenWork save;
};

struct OpenWork {
    std::vector<Entry> entries;        // oldest first
    std::vector<std::string> rescued;  // host paths, since the last save_open_work
    std::vector<std::string> lost;     // work that went nowhere, since the last lost_open_work
    size_t next_id = 1;
    bool saving = false;      // a save runs: nothing registers or saves twice
    bool on_failure = false;  // any exception saves, not only ProgramEnding
    bool ending = false;      // the key reader found the terminal gone
};

OpenWork open_work;

// The work a crash handler can write: fixed arrays without destructors,
// changed only while the crash signals are held back.
constexpr int kCrashSlots = 8;
struct CrashEntry {
    size_t id;           // the guard's entry, 0 a free slot
    char stem[64];       // the rescue file's name before the time (UTF-8)
    char document[256];  // the report's name for it (UTF-8)
    CrashWriter writer;
};
CrashEntry crash_entries[kCrashSlots];

void copy_text(char* to, size_t size, const std::string& text) {
    size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// In the crash handler: every registered piece with something to rescue
// into a rescue file of its own, oldest first.
void rescue_all_on_crash() {
    for (const CrashEntry& e : crash_entries) {
        if (e.id == 0 || !e.writer.write || !e.writer.write(e.writer.work, -1)) continue;
        int fd = crash_rescue_open(e.stem);
        bool written = fd >= 0 && e.writer.write(e.writer.work, fd);
        crash_rescue_close(fd, written, e.document);
    }
}

void add_crash_entry(size_t id, const std::string& rescue_name, const std::string& document, CrashWriter writer) {
    size_t cut = rescue_name.find_last_of("\\/:");
    std::string stem = cp437::to_utf8(cut == std::string::npos ? rescue_name : rescue_name.substr(cut + 1));
    for (char& c : stem)
        if (c == '/') c = '_';
    crash_rescue_prepare();
    crash_rescue_set(rescue_all_on_crash);
    CrashSignalsHeld held;
    for (CrashEntry& e : crash_entries) {
        if (e.id != 0) continue;
        copy_text(e.stem, sizeof e.stem, stem.empty() ? "Text" : stem);
        copy_text(e.document, sizeof e.document, cp437::to_utf8(document));
        e.writer = writer;
        e.id = id;
        return;
    }
}

void remove_crash_entry(size_t id) {
    CrashSignalsHeld held;
    for (CrashEntry& e : crash_entries)
        if (e.id == id) e.id = 0;
}

void save_newest() {
    Entry e = std::move(open_work.entries.back());
    open_work.entries.pop_back();
    try {
        if (std::string path = e.save(); !path.empty()) open_work.rescued.push_back(path);
    } catch (...) {
        // One piece that cannot be saved must not keep the others from it.
    }
}

// Saves every registered piece, newest first, without waiting for keys.
void save_all() {
    if (open_work.saving) return;
    open_work.saving = true;
    while (!open_work.entries.empty()) save_newest();
    open_work.saving = false;
}

}  // namespace

OpenWorkGuard::OpenWorkGuard(SaveOpenWork save) : id_(open_work.next_id++), exceptions_(std::uncaught_exceptions()) {
    open_work.entries.push_back(Entry{id_, std::move(save)});
}

OpenWorkGuard::OpenWorkGuard(SaveOpenWork save, const std::string& rescue_name, const std::string& document,
                             CrashWriter crash)
    : OpenWorkGuard(std::move(save)) {
    add_crash_entry(id_, rescue_name, document, crash);
}

OpenWorkGuard::~OpenWorkGuard() {
    remove_crash_entry(id_);
    // The key reader has thrown ProgramEnding once it notes the terminal closed.
    bool unwinding = std::uncaught_exceptions() > exceptions_;
    if (unwinding && (open_work.ending || open_work.on_failure)) save_all();
    std::erase_if(open_work.entries, [&](const Entry& e) { return e.id == id_; });
}

void save_open_work_on_failure(bool on) { open_work.on_failure = on; }

bool open_work_saving() { return open_work.saving; }

void open_work_note_ending(bool ending) { open_work.ending = ending; }

std::vector<std::string> save_open_work() {
    save_all();
    return std::exchange(open_work.rescued, {});
}

void open_work_lost(const std::string& document) { open_work.lost.push_back(document); }

std::string rescued_or_lost(const std::string& document, const std::string& rescue_path) {
    if (rescue_path.empty()) open_work_lost(document);
    return rescue_path;
}

std::vector<std::string> lost_open_work() { return std::exchange(open_work.lost, {}); }

size_t open_work_count() { return open_work.entries.size(); }
