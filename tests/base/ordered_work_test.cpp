// Work in ordered blocks: every block taken once and in order whatever the
// number of workers, the taker's stop ends it, and the worker count follows
// the CPUs the process may use (one CPU: no thread of its own).
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/ordered_work.h"

namespace {

struct Block {
    int64_t number = -1;
    std::thread::id formatted_by;
};

TEST(OrderedWorkTest, BlocksComeInOrderAndStopEndsIt) {
    for (size_t workers : {1, 2, 5, 16}) {
        std::vector<int64_t> taken;
        run_ordered_work<Block>(
            40, workers, [](int64_t b, Block& s, size_t) { s.number = b; },
            [&](int64_t b, const Block& s) {
                EXPECT_EQ(s.number, b);
                taken.push_back(b);
                return b < 29;
            });
        ASSERT_EQ(taken.size(), 30u) << workers;
        for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], int64_t(i)) << workers;
    }
}

TEST(OrderedWorkTest, OneWorkerIsTheCallingThread) {
    std::vector<std::thread::id> by;
    run_ordered_work<Block>(
        5, 1,
        [](int64_t, Block& s, size_t worker) {
            s.formatted_by = std::this_thread::get_id();
            EXPECT_EQ(worker, 0u);
        },
        [&](int64_t, const Block& s) {
            by.push_back(s.formatted_by);
            return true;
        });
    ASSERT_EQ(by.size(), 5u);
    for (std::thread::id id : by) EXPECT_EQ(id, std::this_thread::get_id());
}

// ordered_work_threads(8) in a child confined to cpus CPUs of this
// process's mask, and whether its one-worker run stayed on its own thread;
// -1 when the mask has fewer CPUs.
int workers_in_confined_child(int cpus, bool& own_thread) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) < cpus) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
            if (CPU_ISSET(cpu, &mine)) CPU_SET(cpu, &set), ++taken;
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(100);
        const size_t workers = ordered_work_threads(8);
        bool elsewhere = false;
        run_ordered_work<Block>(
            3, workers, [](int64_t, Block& s, size_t) { s.formatted_by = std::this_thread::get_id(); },
            [&](int64_t, const Block& s) {
                elsewhere |= s.formatted_by != std::this_thread::get_id();
                return true;
            });
        _exit(int(workers) + (elsewhere ? 0 : 64));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return -2;
    own_thread = WEXITSTATUS(status) >= 64;
    return WEXITSTATUS(status) % 64;
}

TEST(OrderedWorkTest, WorkersFollowTheAffinityMask) {
    bool own = false;
    EXPECT_EQ(workers_in_confined_child(1, own), 1);
    EXPECT_TRUE(own) << "one CPU: formatted on the calling thread";
    const int two = workers_in_confined_child(2, own);
    if (two == -1) GTEST_SKIP() << "this process may use one CPU only";
    EXPECT_EQ(two, int(std::min<size_t>(2, usable_cpus())));
    if (two == 2) {
        EXPECT_FALSE(own) << "two CPUs: workers of their own";
    }
}

}  // namespace
