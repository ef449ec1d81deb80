// Random user input for a flatfour window, as xdotool command lines: pointer
// movements over the client area, single clicks, and typed keys, the
// command characters among others. Never Escape and never a double click:
// the clicks of one script go to distinct cells of a 64-pixel grid, far
// apart from each other.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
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
    RandomInputScript(std::uint32_t seed, std::string window)
        : random_(seed), window_(std::move(window))
    {
    }

    // An xdotool argument list (without "xdotool") giving `mix` in random order.
    std::vector<std::string> Next(const InputMix& mix);

private:
    int Uniform(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::pair<int, int> NextClickCell();

    std::mt19937 random_;
    std::string window_;
    std::vector<std::pair<int, int>> click_cells_;  // still unused this round
};

}  // namespace flatfour::reliability
