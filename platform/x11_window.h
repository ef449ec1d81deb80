// What SDL leaves undone on an X11 window: the title bar without buttons,
// the two-size icon, placement by the window manager, and the end of the
// program when the display goes away.
#pragma once

struct SDL_Window;

namespace flatfour {

// Sets the window manager hints on a window not yet shown. Does nothing on
// a video driver other than X11.
void DecorateX11Window(SDL_Window* window);

// A lost display connection ends the program with a message and status 1.
void EndOnLostDisplay();

}  // namespace flatfour
