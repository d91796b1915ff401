// The affinity mask from sched_getaffinity, the quota from the cgroup v2
// files of the process's cgroup and of each cgroup above it (a limit on a
// parent holds for its children too).
#include "platform/process/cpus.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The CPUs of the affinity mask; the mask may be larger than cpu_set_t
// on a machine of more than 1,024 CPUs.
size_t affinity_cpus() {
    for (size_t cpus = 1024; cpus <= (size_t(1) << 16); cpus *= 2) {
        const size_t size = CPU_ALLOC_SIZE(cpus);
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const int result = sched_getaffinity(0, size, set);
        const size_t count = result == 0 ? size_t(CPU_COUNT_S(size, set)) : 0;
        CPU_FREE(set);
        if (result == 0) return count;
        if (errno != EINVAL) break;
    }
    return std::max<unsigned>(1, std::thread::hardware_concurrency());
}

bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The smallest quota on the way from the cgroup up to the root, 0 for none.
size_t quota_cpus() {
    const std::string cgroup = file_text("/proc/self/cgroup");
    std::string path(cgroup_v2_path(cgroup));
    if (path.empty()) return 0;
    // A host that mixes both versions mounts the second one beside the first.
    const std::string root =
        readable("/sys/fs/cgroup/cgroup.controllers") ? "/sys/fs/cgroup" : "/sys/fs/cgroup/unified";
    size_t least = 0;
    for (;;) {
        const size_t cpus = cpu_max_cpus(file_text(root + path + "/cpu.max"));
        if (cpus && (!least || cpus < least)) least = cpus;
        if (path.size() <= 1) break;
        path.resize(std::max<size_t>(path.find_last_of('/'), 1));
    }
    return least;
}

}  // namespace

size_t cpu_max_cpus(std::string_view text) {
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) return 0;
    const std::string_view quota = text.substr(0, space);
    std::string_view period = text.substr(space + 1);
    while (!period.empty() && (period.back() == '\n' || period.back() == ' ')) period.remove_suffix(1);
    uint64_t q = 0, p = 0;
    const auto qr = std::from_chars(quota.data(), quota.data() + quota.size(), q);
    const auto pr = std::from_chars(period.data(), period.data() + period.size(), p);
    if (qr.ec != std::errc{} || qr.ptr != quota.data() + quota.size()) return 0;  // "max", or no number
    if (pr.ec != std::errc{} || pr.ptr != period.data() + period.size() || p == 0 || q == 0) return 0;
    return size_t((q + p - 1) / p);
}

std::string_view cgroup_v2_path(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, 3) == "0::") return line.substr(3);
        at = end + 1;
    }
    return {};
}

size_t usable_cpus() {
    const size_t cpus = affinity_cpus();
    const size_t quota = quota_cpus();
    return std::max<size_t>(1, quota ? std::min(cpus, quota) : cpus);
}
