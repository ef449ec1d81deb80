// The platform's error report: how the program ends when the platform fails
// or the viewer throws.
#pragma once

#include <string>
#include <string_view>

struct SDL_Window;

namespace flatfour {

// The text the report gives for a failure.
std::string FailureText(std::string_view what);

// Says what went wrong on stderr and, when a display is open, in a message
// box over `window` (may be null); then ends the program with status 1.
[[noreturn]] void ReportFailure(std::string_view what, SDL_Window* window = nullptr);

// The same for a failed SDL call, with SDL's own account of it added.
[[noreturn]] void ReportSdlFailure(std::string_view what, SDL_Window* window = nullptr);

}  // namespace flatfour
