// Input on the window turned into the picture area's events: typed
// characters into KeyPress, pointer motion into MouseMove in Picture1's own
// scale, the left button into Click and DblClick. Plain translation: it calls
// nothing of SDL, so tests feed it events without a display.
#pragma once

#include <SDL_events.h>

#include <cstdint>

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

private:
    bool single_press_ = false;  // the left button is down after a single press
};

}  // namespace flatfour
