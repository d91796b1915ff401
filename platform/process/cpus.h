// The CPUs this process may use, for the commands that spread work over
// threads: a CPU the scheduler will not give the process is no use to a
// worker, and under a CPU quota extra workers only wait for their turn.
#pragma once

#include <cstddef>
#include <string_view>

// The CPUs of the affinity mask, or fewer when the process's cgroup (or
// one above it) has a smaller CPU quota (cpu.max, rounded up); at least 1.
size_t usable_cpus();

// The CPUs a cpu.max text allows ("150000 100000" gives 2), 0 for no limit
// ("max 100000") or a text that is not of that form.
size_t cpu_max_cpus(std::string_view cpu_max);
// The cgroup v2 path ("/user.slice/x") in a /proc/PID/cgroup text, empty
// when it has no v2 line ("0::PATH").
std::string_view cgroup_v2_path(std::string_view proc_cgroup);
