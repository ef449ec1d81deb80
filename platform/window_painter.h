// Painting the client area: Picture1's sunken edge on the window's face
// colour, and the shown picture in the inner area, unscaled at its corner.
// After the first whole painting only the picture's visible part is redrawn,
// unless the window loses its contents.
#pragma once

#include <SDL.h>

#include <memory>

#include "frame_table.h"

namespace flatfour {

class WindowPainter {
public:
    explicit WindowPainter(SDL_Window* window) : window_(window) {}
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    // The window's drawing surface, made on first use; null if SDL cannot
    // make one.
    SDL_Surface* Surface();

    // The window's contents are lost (it was exposed); after a size change
    // the surface is made anew as well. The next painting covers it all.
    void Exposed() { exposed_ = true; }
    void Resized();
    bool NeedsPainting() const { return exposed_; }

    // Shows `picture` from now on: puts it on screen unless it is there.
    void Show(std::shared_ptr<const DecodedPicture> picture);

    // Paints the whole client area if its contents were lost.
    void PaintIfExposed();

private:
    void PaintAll();
    void PaintPicture();
    void Draw(SDL_Surface* surface);  // the shown picture, not yet on screen
    void Present(const SDL_Rect* area);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's own; SDL frees it
    std::shared_ptr<const DecodedPicture> shown_;
    bool exposed_ = true;
};

}  // namespace flatfour
