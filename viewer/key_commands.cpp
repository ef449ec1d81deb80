// Keyboard commands: Escape ends the program; the command characters leave a
// command for the play loop's next tick; every other character is ignored.
#include <string_view>

#include "form1.h"

namespace flatfour {

namespace {

struct KeyCommand {
    std::string_view characters;  // every character that gives the command
    std::int16_t command;         // stored in n
};

constexpr KeyCommand kKeyCommands[] = {
    {"-", kStartBackwards},
    {"+,", kStartForwards},
    {"/", kStepBack},
    {"* .", kStepForwards},
};

constexpr std::int16_t kEscape = 27;

}  // namespace

void Form1::Picture1_KeyPress(std::int16_t& KeyAscii)
{
    if (KeyAscii == kEscape) platform_.EndProgram();
    // All the command characters are ASCII, so only codes 1 ... 127 can match.
    if (KeyAscii <= 0 || KeyAscii > 127) return;
    const char typed = static_cast<char>(KeyAscii);
    for (const KeyCommand& row : kKeyCommands) {
        if (row.characters.find(typed) != std::string_view::npos) n = row.command;
    }
}

}  // namespace flatfour
