// Input on the window turned into the picture area's events: typed
// characters into KeyPress, pointer motion into MouseMove in Picture1's own
// scale, the left button into Click and DblClick. Plain translation: it calls
// nothing of SDL, so tests feed it events without a display.
//
// Pointer motion counts over Picture1's inner area, and anywhere while a
// button is held; the 2-pixel edge is no part of the picture. Two presses
// make a double click by their own times (the button events' timestamps,
// which carry the X server's times) and places, not by when they are read.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <optional>

#include "platform.h"

namespace flatfour {

// Whether `event` is input for the picture area (keys, text, the pointer)
// rather than the window's own business.
bool IsInput(const SDL_Event& event);

class InputEvents {
public:
    // Raises on `form` what `event` stands for, if anything. `modifiers` is
    // the keyboard's modifier state (SDL_Keymod bits) as the event is read.
    void Deliver(const SDL_Event& event, std::uint16_t modifiers, FormEvents& form);

    // Presses of the left button closer than this, in time and on each
    // axis, make a double click.
    static constexpr std::uint32_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 32;

private:
    struct Press {
        std::uint32_t time;
        int x;
        int y;
    };
    std::optional<Press> last_press_;
    int quick_presses_ = 0;      // presses so far in a run of quick ones
    bool single_press_ = false;  // the left button is down after a single press
};

}  // namespace flatfour
