#include "x11_window.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app_icon.h"

namespace flatfour {

namespace {

// The window manager may move the window and nothing else, and draws a
// border and the caption only: no system menu, no buttons, no resizing.
void SetMotifHints(Display* display, Window window)
{
    constexpr long kFunctionsAndDecorations = 1 | 2;
    constexpr long kFunctionMove = 4;
    constexpr long kDecorBorder = 2;
    constexpr long kDecorTitle = 8;
    const long hints[5] = {kFunctionsAndDecorations, kFunctionMove, kDecorBorder | kDecorTitle, 0,
                           0};
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void SetIcon(Display* display, Window window)
{
    // Format 32 properties travel as longs, one value in each.
    std::vector<unsigned long> data;
    for (int size : {32, 16}) {
        data.push_back(static_cast<unsigned long>(size));
        data.push_back(static_cast<unsigned long>(size));
        for (std::uint32_t pixel : AppIcon(size)) data.push_back(pixel);
    }
    const Atom atom = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

// SDL asks for the position it was given; without that request the window
// manager chooses the place, as for any new window.
void LeavePlacementToWindowManager(Display* display, Window window)
{
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    long supplied = 0;
    if (XGetWMNormalHints(display, window, hints, &supplied) != 0) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(display, window, hints);
    }
    XFree(hints);
}

int OnLostDisplay(Display*)
{
    static const char kMessage[] = "flatfour: lost the connection to the X display\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(1);
}

}  // namespace

void DecorateX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    SetMotifHints(display, xwindow);
    SetIcon(display, xwindow);
    LeavePlacementToWindowManager(display, xwindow);
    XFlush(display);
}

void EndOnLostDisplay()
{
    XSetIOErrorHandler(OnLostDisplay);
}

}  // namespace flatfour
