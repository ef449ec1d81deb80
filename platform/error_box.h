// The error report's message box on X, drawn with Xlib in colours taken
// from the screen's own colour map, so that it looks right at every depth
// and in every kind of visual (SDL's own box writes 24-bit colour values as
// pixels, which only a 24-bit screen shows as meant).
#pragma once

#include <string_view>

namespace flatfour {

// Shows `text` in a box titled `title` on the display that DISPLAY names,
// over the window `parent` (0 for none), until the user dismisses it with
// its button, Return, Escape or the window manager's close. False, at once,
// if the display cannot be opened.
bool ShowX11ErrorBox(std::string_view title, std::string_view text, unsigned long parent);

}  // namespace flatfour
