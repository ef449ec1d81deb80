// Shared by the benchmark programs: a figure is a median over repeated runs
// with its min and max, and every program prints its rows in one layout so
// that bench/run.sh can simply concatenate them into one table.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace flatfour::bench {

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

inline Summary Summarise(std::vector<double> samples)
{
    Summary s;
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

// One row: what was measured, median, min, max, unit, and a free comment
// (the other side of a ratio, the target and whether it was met).
inline void PrintRow(const std::string& figure, const Summary& s, const std::string& unit,
                     const std::string& comment = "")
{
    std::printf("%-46s %12.3f %12.3f %12.3f  %-6s %s\n", figure.c_str(), s.median, s.min, s.max,
                unit.c_str(), comment.c_str());
    std::fflush(stdout);
}

inline std::string Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

inline std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

using Clock = std::chrono::steady_clock;

inline double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace flatfour::bench
