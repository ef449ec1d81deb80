// What SDL leaves undone on X11: the window on the screen that DISPLAY names
// and in a visual SDL can draw into, the title bar without buttons, the icon
// in every form, placement and size left alone by the window manager, and
// the end of the program when the display goes away.
#pragma once

#include <optional>
#include <span>
#include <string_view>

struct SDL_Window;

namespace flatfour {

// Asks SDL for its X11 driver, unless the user named another in
// SDL_VIDEODRIVER: under Wayland the X11 compatibility server serves it,
// with no Wayland connection tried first. Also sees that SDL's windows go to
// the X screen DISPLAY names. Before SDL is initialised.
void AskForX11();

// The screen number in an X display name ("host:1.2" names screen 2); 0 when
// it names none.
int ScreenNamed(std::string_view display);

// Creates the window, hidden, in a visual whose pixels SDL can draw (a
// deep-colour screen's default visual is not one), its drawing surface
// ready. Null, with SDL's error saying why, if that cannot be done.
SDL_Window* CreateDrawableWindow(const char* title, int width, int height);

// Sets the window manager hints on a window not yet shown. Does nothing on
// a video driver other than X11.
void DecorateX11Window(SDL_Window* window);

// The window has only one size: undoes a fullscreen or maximised state, or
// another size, that the window manager gave it.
void KeepWindowSize(SDL_Window* window, int width, int height);

// Gives each press of a mouse button the X server's time of the press as its
// timestamp, instead of the time SDL read it, so that double clicks can be
// judged by when they were made. After SDL is initialised.
void StampButtonPressesWithXTime();

// The X window behind `window`; 0 for none (also when `window` is null).
unsigned long X11WindowId(SDL_Window* window);

// A lost display connection ends the program with a message and status 1.
void EndOnLostDisplay();

// A visual that a screen offers, as far as the choice needs it.
struct VisualOffer {
    unsigned long id = 0;
    bool true_color = false;
    int depth = 0;
    unsigned long red_mask = 0;
    unsigned long green_mask = 0;
    unsigned long blue_mask = 0;
};

// The visual the pictures are best drawn in: TrueColor in a layout SDL can
// draw into, the most bits a colour up to 8, and at equal bits depth 24
// before the others (32 is composited). None if no visual has at least 5
// bits a colour.
std::optional<unsigned long> DrawableVisual(std::span<const VisualOffer> offers);

}  // namespace flatfour
