/*
 * Turns an InputMix into one xdotool argument list. Next lays out the requested count of each
 * event kind, shuffles them with the seeded generator, and writes each one as xdotool words aimed
 * at the window id the script holds. Clicks take their positions from NextClickCell, which deals
 * out the centres of a 64-pixel grid without repeating one. The generator and the cells not yet
 * dealt are state that carries over from one call to the next, so one seed gives one sequence over
 * all calls.
 */
#include "random_input.h"

#include <algorithm>

namespace flatfour::reliability {

namespace {

// Client area of the window, in pixels.
constexpr int kWidth = 1018;
constexpr int kHeight = 736;

// The seven command characters as keys, from the main keyboard and the
// keypad, then keys that type something else: letters, digits, control
// characters, and characters outside ASCII that xdotool maps on the fly.
const char* const kCommandKeys[] = {"plus",        "minus",       "comma",    "slash",
                                    "asterisk",    "space",       "period",   "KP_Add",
                                    "KP_Subtract", "KP_Multiply", "KP_Divide"};
const char* const kOtherKeys[] = {
    "a",        "q",           "z",         "0",        "7",           "Return",     "BackSpace",
    "Tab",      "equal",       "semicolon", "question", "bracketleft", "underscore", "adiaeresis",
    "EuroSign", "Greek_alpha", "F5",        "Left",     "Home",        "Shift_L"};

}  // namespace

std::vector<std::string> RandomInputScript::Next(const InputMix& mix)
{
    // Exactly the requested counts, with only their order random; 10000 moves, 150 clicks and 5000
    // keys give 15150 events.
    std::vector<char> kinds;
    kinds.insert(kinds.end(), static_cast<std::size_t>(mix.moves), 'm');
    kinds.insert(kinds.end(), static_cast<std::size_t>(mix.clicks), 'c');
    kinds.insert(kinds.end(), static_cast<std::size_t>(mix.keys), 'k');
    kinds.insert(kinds.end(), static_cast<std::size_t>(mix.pauses), 'p');
    std::shuffle(kinds.begin(), kinds.end(), random_);

    std::vector<std::string> args;
    auto move_to = [&](int x, int y) {
        args.insert(args.end(),
                    {"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    };
    for (char kind : kinds) {
        switch (kind) {
        // Any pixel of the client area: x from 0 to 1017, y from 0 to 735.
        case 'm': move_to(Uniform(0, kWidth - 1), Uniform(0, kHeight - 1)); break;
        case 'c': {
            const auto [x, y] = NextClickCell();
            move_to(x, y);
            args.insert(args.end(), {"click", "--delay", "0", "1"});
            break;
        }
        case 'k': {
            // Half the keys on average are command keys, half other keys.
            const bool command = Uniform(0, 1) == 0;
            const char* key =
                command ? kCommandKeys[Uniform(0, static_cast<int>(std::size(kCommandKeys)) - 1)]
                        : kOtherKeys[Uniform(0, static_cast<int>(std::size(kOtherKeys)) - 1)];
            args.insert(args.end(), {"key", "--delay", "0", key});
            break;
        }
        // Only 'p' reaches here, as a 10 ms pause between the events.
        default: args.insert(args.end(), {"sleep", "0.01"}); break;
        }
    }
    return args;
}

std::pair<int, int> RandomInputScript::NextClickCell()
{
    constexpr int kCell = 64;
    if (click_cells_.empty()) {
        // Centres start at 32 and step by 64: x runs 32 to 992 (16 columns) and y runs 32 to 672
        // (11 rows), so 176 cells in all.
        for (int y = kCell / 2; y < kHeight; y += kCell)
            for (int x = kCell / 2; x < kWidth; x += kCell) click_cells_.emplace_back(x, y);
        std::shuffle(click_cells_.begin(), click_cells_.end(), random_);
    }
    const std::pair<int, int> cell = click_cells_.back();
    // A drawn cell is gone until all 176 have been used and the grid is shuffled and dealt again.
    click_cells_.pop_back();
    return cell;
}

}  // namespace flatfour::reliability
