// Painting the client area: Picture1's sunken edge on the window's face
// colour, and the shown picture in the inner area, unscaled at its corner.
// After the first whole painting only the picture's visible part is redrawn,
// unless the window loses its contents. New pictures keep the display's
// rhythm, and nothing is drawn while the window cannot be seen.
#pragma once

#include <SDL.h>

#include <memory>

#include "display_rhythm.h"
#include "frame_table.h"

namespace flatfour {

class WindowPainter {
public:
    explicit WindowPainter(SDL_Window* window);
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

    // The window went to another display, whose refresh rate may differ.
    void DisplayChanged();

    // Shows `picture` from now on: puts it on screen unless it is there. A
    // new picture first waits for the display's rhythm; the one on screen
    // again costs nothing. While the window is hidden or minimised nothing is
    // drawn: the whole area is painted when it shows again.
    void Show(std::shared_ptr<const DecodedPicture> picture);

    // The play loop paused this long; see DisplayRhythm::Paused.
    void Paused(std::chrono::nanoseconds pause) { rhythm_.Paused(pause); }

    // Whether the last picture shown was the one already on screen.
    bool ShowedTheSameAgain() const { return same_again_; }

    // Paints the whole client area if its contents were lost and it can be
    // seen.
    void PaintIfExposed();

private:
    bool Visible() const;
    void PaintAll();
    void PaintPicture();
    void Draw(SDL_Surface* surface);  // the shown picture, not yet on screen
    void Present(const SDL_Rect* area);

    SDL_Window* window_;
    SDL_Surface* surface_ = nullptr;  // the window's own; SDL frees it
    std::shared_ptr<const DecodedPicture> shown_;
    bool exposed_ = true;
    bool same_again_ = false;
    DisplayRhythm rhythm_;
};

}  // namespace flatfour
