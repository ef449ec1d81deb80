#include "x11_window.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app_icon.h"

namespace flatfour {

namespace {

struct X11Handles {
    Display* display = nullptr;
    Window window = None;
};

std::optional<X11Handles> Handles(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return X11Handles{info.info.x11.display, info.info.x11.window};
}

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

void SetColourIcons(Display* display, Window window)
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

// The two-colour icon, for window managers that read only WM_HINTS. The
// bitmaps live as long as the connection, that is as long as the window.
void SetTwoColourIcon(Display* display, Window window)
{
    const TwoColourIcon icon = AppIconTwoColour(32);
    const auto side = static_cast<unsigned>(icon.size);
    // The window is on the screen DISPLAY names (see AskForX11).
    const Window root = RootWindow(display, DefaultScreen(display));
    const Pixmap image = XCreateBitmapFromData(
        display, root, reinterpret_cast<const char*>(icon.dark.data()), side, side);
    const Pixmap mask = XCreateBitmapFromData(
        display, root, reinterpret_cast<const char*>(icon.opaque.data()), side, side);
    // SDL has set the input and group hints already; these come beside them.
    XWMHints* hints = XGetWMHints(display, window);
    XWMHints fresh{};
    XWMHints* target = hints != nullptr ? hints : &fresh;
    target->flags |= IconPixmapHint | IconMaskHint;
    target->icon_pixmap = image;
    target->icon_mask = mask;
    XSetWMHints(display, window, target);
    if (hints != nullptr) XFree(hints);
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

std::vector<VisualOffer> VisualsOf(Display* display, int screen)
{
    XVisualInfo pattern{};
    pattern.screen = screen;
    int count = 0;
    XVisualInfo* list = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
    std::vector<VisualOffer> offers;
    for (int i = 0; i < count; ++i) {
        const XVisualInfo& v = list[i];
        offers.push_back(
            {v.visualid, v.c_class == TrueColor, v.depth, v.red_mask, v.green_mask, v.blue_mask});
    }
    if (list != nullptr) XFree(list);
    return offers;
}

SDL_Window* CreateHidden(const char* title, int width, int height)
{
    return SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_HIDDEN);
}

// The X time of the last button press read, until its SDL event comes; both
// are made one after the other on the thread that reads the events.
std::optional<Uint32> g_press_time;

int StampButtonPress(void*, SDL_Event* event)
{
    if (event->type == SDL_SYSWMEVENT) {
        const SDL_SysWMmsg* message = event->syswm.msg;
        if (message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
            message->msg.x11.event.type == ButtonPress)
            g_press_time = static_cast<Uint32>(message->msg.x11.event.xbutton.time);
        return 0;  // nothing else wants them
    }
    if (event->type == SDL_MOUSEBUTTONDOWN && g_press_time) {
        event->button.timestamp = *g_press_time;
        g_press_time.reset();
    }
    return 1;
}

}  // namespace

void AskForX11()
{
    // A hint set this way gives way to the environment variable of the same
    // name, which is how the user names another driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // SDL lists the monitors of every screen through XRandR, all at the
    // same coordinates, and puts a window on the first one it finds there:
    // a window meant for another screen than the first lands on that. Its
    // plain listing has only the screen DISPLAY names.
    if (const char* name = std::getenv("DISPLAY"); name != nullptr && ScreenNamed(name) > 0)
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

int ScreenNamed(std::string_view display)
{
    // [host]:display[.screen]
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return 0;
    const std::size_t dot = display.find('.', colon);
    if (dot == std::string_view::npos) return 0;
    int screen = 0;
    for (char c : display.substr(dot + 1)) {
        if (c < '0' || c > '9' || screen > 9999) return 0;
        screen = screen * 10 + (c - '0');
    }
    return screen;
}

SDL_Window* CreateDrawableWindow(const char* title, int width, int height)
{
    SDL_Window* window = CreateHidden(title, width, height);
    if (window == nullptr) return nullptr;
    const std::optional<X11Handles> x = Handles(window);
    if (!x) return SDL_GetWindowSurface(window) != nullptr ? window : nullptr;
    Display* display = x->display;
    const int screen = DefaultScreen(display);
    if (SDL_GetWindowSurface(window) != nullptr) return window;

    // SDL draws only into visuals of 8 bits a colour or fewer, so the
    // default one of a deep-colour screen (10 bits a colour) or of a
    // palette screen will not do; another visual of the screen may.
    const int depth = DefaultDepth(display, screen);
    SDL_DestroyWindow(window);
    const std::vector<VisualOffer> offers = VisualsOf(display, screen);
    const std::optional<unsigned long> visual = DrawableVisual(offers);
    if (!visual) {
        SDL_SetError(
            "the X screen has %d-bit colour and no visual that can show the pictures "
            "(a screen of 15, 16, 24 or 30 bits can)",
            depth);
        return nullptr;
    }
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", *visual);
    SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    window = CreateHidden(title, width, height);
    if (window == nullptr) return nullptr;
    if (SDL_GetWindowSurface(window) != nullptr) return window;
    SDL_DestroyWindow(window);
    return nullptr;
}

std::optional<unsigned long> DrawableVisual(std::span<const VisualOffer> offers)
{
    // Ranked by: bits a colour (up to 8), then depth 24 first.
    std::optional<std::tuple<int, bool>> best_rank;
    std::optional<unsigned long> best;
    for (const VisualOffer& v : offers) {
        if (!v.true_color) continue;
        const int bits = std::min(
            {std::popcount(v.red_mask), std::popcount(v.green_mask), std::popcount(v.blue_mask)});
        if (bits < 5) continue;
        // SDL reads depth 24 as 32 bits a pixel (or 24), and depth 32 as
        // having alpha in the bits the colours leave.
        const int bpp = v.depth == 24 ? 32 : v.depth;
        const unsigned long alpha =
            v.depth == 32 ? 0xFFFFFFFFul & ~(v.red_mask | v.green_mask | v.blue_mask) : 0;
        if (SDL_MasksToPixelFormatEnum(bpp, static_cast<Uint32>(v.red_mask),
                                       static_cast<Uint32>(v.green_mask),
                                       static_cast<Uint32>(v.blue_mask),
                                       static_cast<Uint32>(alpha)) == SDL_PIXELFORMAT_UNKNOWN)
            continue;
        const std::tuple<int, bool> rank{std::min(bits, 8), v.depth == 24};
        if (!best_rank || rank > *best_rank) {
            best_rank = rank;
            best = v.id;
        }
    }
    return best;
}

void DecorateX11Window(SDL_Window* window)
{
    const std::optional<X11Handles> x = Handles(window);
    if (!x) return;
    SetMotifHints(x->display, x->window);
    SetColourIcons(x->display, x->window);
    SetTwoColourIcon(x->display, x->window);
    LeavePlacementToWindowManager(x->display, x->window);
    XFlush(x->display);
}

void KeepWindowSize(SDL_Window* window, int width, int height)
{
    const std::optional<X11Handles> x = Handles(window);
    if (!x) return;
    Display* display = x->display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom sizing[] = {XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False),
                           XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                           XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool sized_by_state = false;
    if (XGetWindowProperty(display, x->window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            sized_by_state |=
                std::find(std::begin(sizing), std::end(sizing), atoms[i]) != std::end(sizing);
    }
    if (data != nullptr) XFree(data);

    if (!sized_by_state) {
        SDL_SetWindowSize(window, width, height);
        return;
    }
    // Ask the window manager to take the states back; it then restores the
    // size the window had.
    for (Atom s : sizing) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = x->window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 0;  // remove
        event.xclient.data.l[1] = static_cast<long>(s);
        event.xclient.data.l[3] = 1;  // from an application
        XSendEvent(display, RootWindow(display, DefaultScreen(display)), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XFlush(display);
}

void StampButtonPressesWithXTime()
{
    // SDL hands each X event to the filter just before the SDL events it
    // makes of it.
    SDL_SetEventFilter(StampButtonPress, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

unsigned long X11WindowId(SDL_Window* window)
{
    if (window == nullptr) return 0;
    const std::optional<X11Handles> x = Handles(window);
    return x ? x->window : 0;
}

void EndOnLostDisplay()
{
    XSetIOErrorHandler(OnLostDisplay);
}

}  // namespace flatfour
