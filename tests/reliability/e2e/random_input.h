// Random user input for a flatfour window, as xdotool command lines: pointer
// movements over the client area, single clicks, and typed keys, the
// command characters among others. Never Escape and never a double click:
// consecutive clicks are always farther apart than the double-click radius.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace flatfour::reliability {

struct InputMix {
    int moves = 0;
    int clicks = 0;
    int keys = 0;
    int pauses = 0;  // short waits (10 ms) between the events
};

class RandomInputScript {
public:
    RandomInputScript(std::uint32_t seed, std::string window) : random_(seed), window_(std::move(window)) {}

    // An xdotool argument list (without "xdotool") giving `mix` in random order.
    std::vector<std::string> Next(const InputMix& mix);

private:
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::mt19937 random_;
    std::string window_;
    bool last_click_left_ = false;
};

// Resident memory of a process now, in KiB (VmRSS); -1 if it is gone.
long ResidentKiB(int pid);

}  // namespace flatfour::reliability
