// Work in numbered blocks done by a few threads side by side and handed on
// in order: the commands that format a million cards (--suche, --export)
// spend far more on the formatting than on the reading or the writing, so
// workers format blocks ahead while the calling thread writes them out one
// after the other. At most two blocks a worker are formatted and waiting,
// so memory stays fixed whatever the number of blocks.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/process/cpus.h"

// The workers such a job gets: the CPUs the process may use, at most most.
inline size_t ordered_work_threads(size_t most) { return std::clamp<size_t>(usable_cpus(), 1, most); }

// format(b, slot, worker) fills a Slot for block b on a worker thread
// (worker from 0, for state of its own); take(b, slot) gets the slots on
// the calling thread for b = 0, 1, ... and returns false to stop there.
// Slots are reused: a slot holds what its last block left in it. One
// worker is the calling thread itself, block by block: on one CPU a thread
// of its own would only take turns with it.
template <class Slot, class Format, class Take>
void run_ordered_work(int64_t blocks, size_t workers, Format&& format, Take&& take) {
    if (blocks <= 0) return;
    workers = size_t(std::clamp<int64_t>(int64_t(workers), 1, blocks));
    if (workers == 1) {
        Slot slot{};
        for (int64_t b = 0; b < blocks; ++b) {
            format(b, slot, size_t(0));
            if (!take(b, static_cast<const Slot&>(slot))) return;
        }
        return;
    }
    struct Entry {
        Slot slot{};
        int64_t block = 0;   // the block the entry is for now
        bool ready = false;  // formatted, waiting to be taken
    };
    std::vector<Entry> entries(2 * workers);  // block b in entries[b % size]
    const int64_t size = int64_t(entries.size());
    for (int64_t i = 0; i < size; ++i) entries[size_t(i)].block = i;
    std::mutex lock;
    std::condition_variable changed;
    int64_t next = 0;   // the next block a worker takes
    bool stop = false;  // the taker is done

    auto work = [&](size_t worker) {
        for (;;) {
            std::unique_lock<std::mutex> held(lock);
            if (stop || next >= blocks) return;
            const int64_t b = next++;
            Entry& e = entries[size_t(b % size)];
            changed.wait(held, [&] { return stop || (e.block == b && !e.ready); });
            if (stop) return;
            held.unlock();
            format(b, e.slot, worker);
            held.lock();
            e.ready = true;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers; ++i) threads.emplace_back(work, i);
    for (int64_t b = 0; b < blocks; ++b) {
        Entry& e = entries[size_t(b % size)];
        {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] { return e.block == b && e.ready; });
        }
        const bool go_on = take(b, e.slot);
        std::lock_guard<std::mutex> held(lock);
        e.ready = false;
        e.block = b + size;
        if (!go_on) break;
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> held(lock);
        stop = true;
        changed.notify_all();
    }
    for (std::thread& t : threads) t.join();
}
