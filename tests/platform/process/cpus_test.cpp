// The CPUs a process may use: the cgroup's quota texts, and the affinity
// mask a child is confined to.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process/cpus.h"

namespace {

TEST(CpusTest, QuotaTextsGiveWholeCpus) {
    struct Case {
        const char* text;
        size_t cpus;
    };
    const Case cases[] = {
        {"max 100000\n", 0},
        {"200000 100000\n", 2},
        {"150000 100000\n", 2},
        {"50000 100000", 1},
        {"100000 100000\n", 1},
        {"1600000 100000\n", 16},
        {"", 0},
        {"max", 0},
        {"x 100000\n", 0},
        {"100000 0\n", 0},
        {"0 100000\n", 0},
        {"100000 100000 7\n", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(cpu_max_cpus(c.text), c.cpus) << c.text;
}

TEST(CpusTest, CgroupPathIsTheVersionTwoLine) {
    EXPECT_EQ(cgroup_v2_path("0::/user.slice/session-2.scope\n"), "/user.slice/session-2.scope");
    EXPECT_EQ(cgroup_v2_path("12:cpu,cpuacct:/a\n1:name=systemd:/b\n0::/c\n"), "/c");
    EXPECT_EQ(cgroup_v2_path("4:memory:/x\n3:cpu:/y\n"), "");
    EXPECT_EQ(cgroup_v2_path("0::/\n"), "/");
}

// usable_cpus() in a child confined to the first cpus CPUs of this
// process's mask, or -1 when the mask has fewer.
int cpus_in_confined_child(int cpus) {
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
        _exit(int(usable_cpus()));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(CpusTest, FollowsTheAffinityMask) {
    const int all = int(usable_cpus());
    ASSERT_GE(all, 1);
    EXPECT_EQ(cpus_in_confined_child(1), 1);
    const int two = cpus_in_confined_child(2);
    if (two == -1) GTEST_SKIP() << "this process may use one CPU only";
    // A CPU quota below two CPUs would hold for the child too.
    EXPECT_EQ(two, std::min(2, all));
}

}  // namespace
