// Page faults beside the times: on a machine where the first touch of fresh
// memory is dear, they tell why a figure moved.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace flatfour::bench {

struct PageFaults {
    double minor = 0;
    double major = 0;
};

inline PageFaults operator-(const PageFaults& a, const PageFaults& b)
{
    return {a.minor - b.minor, a.major - b.major};
}

// Of this process, every thread included, so far.
inline PageFaults OwnPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {static_cast<double>(usage.ru_minflt), static_cast<double>(usage.ru_majflt)};
}

// Of a running process, so far (fields 10 and 12 of /proc/PID/stat); zero
// when it is gone.
inline PageFaults ProcessPageFaults(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name may hold spaces; the fields after it do not.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    PageFaults faults;
    for (int i = 3; fields >> field; ++i) {
        if (i == 10) faults.minor = std::stod(field);
        if (i == 12) {
            faults.major = std::stod(field);
            break;
        }
    }
    return faults;
}

}  // namespace flatfour::bench
