#include "error_report.h"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "error_box.h"
#include "x11_window.h"

namespace flatfour {

std::string FailureText(std::string_view what)
{
    return "flatfour: " + std::string(what);
}

void ReportFailure(std::string_view what, SDL_Window* window)
{
    const std::string text = FailureText(what);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // Without video there is no display to put a box on; stderr has it.
    // On X the box is our own, in the screen's true colours.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && std::string_view(driver) == "x11") {
            ShowX11ErrorBox("flatfour", text, X11WindowId(window));
        } else {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "flatfour", text.c_str(), window);
        }
    }
    std::_Exit(EXIT_FAILURE);
}

void ReportSdlFailure(std::string_view what, SDL_Window* window)
{
    const char* error = SDL_GetError();
    if (error == nullptr || error[0] == '\0') ReportFailure(what, window);
    ReportFailure(std::string(what) + ": " + error, window);
}

}  // namespace flatfour
