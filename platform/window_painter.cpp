/*
 * Paints the client area through SDL's window surface, which stays cached until a resize clears
 * it. While exposed_ is set, Show and PaintIfExposed repaint everything: the face colour, the two
 * rings of Picture1's edge and the shown picture, then present the whole surface. Otherwise Show
 * redraws only the picture and presents just its visible part.
 */
#include "window_painter.h"

#include "error_report.h"
#include "geometry.h"

namespace flatfour {

namespace {

// The classic colours of a sunken 3-D edge, and the default background.
constexpr std::uint32_t kFace = 0xD4D0C8;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kLight = 0xD4D0C8;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;

}  // namespace

SDL_Surface* WindowPainter::Surface()
{
    if (surface_ == nullptr) surface_ = SDL_GetWindowSurface(window_);
    return surface_;
}

void WindowPainter::Resized()
{
    // Surface() fetches the surface again on the next painting, so no stale pointer is drawn into.
    surface_ = nullptr;  // SDL makes a new one of the new size
    exposed_ = true;
}

void WindowPainter::Show(std::shared_ptr<const DecodedPicture> picture)
{
    // FrameTable keeps one shared picture per frame, so pointer equality means the same frame.
    // Showing it again does nothing unless the contents were lost.
    if (picture == shown_ && !exposed_) return;  // already on screen
    shown_ = std::move(picture);
    if (exposed_) {
        PaintAll();
    } else {
        PaintPicture();
    }
}

void WindowPainter::PaintIfExposed()
{
    if (exposed_) PaintAll();
}

void WindowPainter::PaintAll()
{
    SDL_Surface* surface = Surface();
    if (surface == nullptr) ReportSdlFailure("cannot make the window's drawing surface");
    auto fill = [&](int x, int y, int w, int h, std::uint32_t rgb) {
        const SDL_Rect r{x, y, w, h};
        SDL_FillRect(surface, &r,
                     SDL_MapRGB(surface->format, static_cast<Uint8>(rgb >> 16),
                                static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb)));
    };
    // The face colour fills the whole surface first, and the edge lines are drawn over it.
    fill(0, 0, surface->w, surface->h, kFace);
    // Picture1's sunken edge: outer ring shadow over highlight, inner ring
    // dark shadow over light. Its bottom lies below the client area.
    const int w = kPictureWidth;
    const int h = kPictureHeight;
    // h is 768, but the client area has only 736 rows, so the bottom lines lie outside the surface
    // and SDL_FillRect clips them away.
    fill(0, 0, w - 1, 1, kShadow);
    fill(0, 0, 1, h - 1, kShadow);
    fill(w - 1, 0, 1, h, kHighlight);
    fill(0, h - 1, w, 1, kHighlight);
    fill(1, 1, w - 3, 1, kDarkShadow);
    fill(1, 1, 1, h - 3, kDarkShadow);
    fill(w - 2, 1, 1, h - 2, kLight);
    fill(1, h - 2, w - 2, 1, kLight);
    exposed_ = false;
    if (shown_) Draw(surface);
    Present(nullptr);
}

void WindowPainter::PaintPicture()
{
    SDL_Surface* surface = Surface();
    if (surface == nullptr) ReportSdlFailure("cannot make the window's drawing surface");
    Draw(surface);
    // With a 736-row surface, visible.h is 734, which is under 764, so rows 2 to 735 are
    // presented.
    SDL_Rect visible{kBorder, kBorder, kInnerWidth, surface->h - kBorder};
    if (visible.h > kInnerHeight) visible.h = kInnerHeight;
    Present(&visible);
}

void WindowPainter::Draw(SDL_Surface* surface)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(shown_->Pixels()), shown_->Width(), shown_->Height(), 32,
        shown_->Pitch(), SDL_PIXELFORMAT_XRGB8888);
    if (source == nullptr) ReportSdlFailure("cannot show the picture");
    // Unscaled at the inner area's corner, clipped to the inner area.
    const SDL_Rect inner{kBorder, kBorder, kInnerWidth, kInnerHeight};
    // The 1024 x 768 frame is blitted unscaled, so the clip cuts off its right 10 columns and
    // bottom 4 rows. The blit reads only target's x and y.
    SDL_SetClipRect(surface, &inner);
    SDL_Rect target{kBorder, kBorder, 0, 0};
    const int result = SDL_BlitSurface(source, nullptr, surface, &target);
    // Resetting the clip lets later fills reach the whole surface.
    SDL_SetClipRect(surface, nullptr);
    SDL_FreeSurface(source);
    if (result != 0) ReportSdlFailure("cannot show the picture");
}

void WindowPainter::Present(const SDL_Rect* area)
{
    // A null area presents the whole surface.
    const int result = area != nullptr ? SDL_UpdateWindowSurfaceRects(window_, area, 1)
                                       : SDL_UpdateWindowSurface(window_);
    if (result != 0) ReportSdlFailure("cannot put the picture on screen");
}

}  // namespace flatfour
