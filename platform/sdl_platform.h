// The windowing layer on SDL: builds Form1's window with Picture1, hands out
// the decoded frames, shows them, and delivers window events to the handlers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "frame_table.h"
#include "platform.h"

namespace flatfour {

class SdlPlatform final : public Platform {
public:
    // Opens the display and builds the window, shown, with frame 1 decoded.
    // Failures go to the error report.
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Waits until the window first becomes active, then raises Activate on
    // `form`, which never returns; exceptions from it go to the error
    // report. Input that comes before waits for the first event pass.
    [[noreturn]] void Run(FormEvents& form);

    PictureRef ImagePicture(int f) override;
    void ShowPicture(const PictureRef& picture) override;
    void RunPendingEvents() override;
    [[noreturn]] void EndProgram() override;
    void Pause(std::int64_t iterations) override;

private:
    // Handles one event, before (form_ null) or after activation.
    void Handle(const SDL_Event& event);
    void Deliver(const SDL_Event& event);
    void CheckForSignal();

    // Painting: the whole client area, or the picture's visible part only.
    SDL_Surface* Surface();
    void PaintAll();
    void PaintPicture();
    void Draw(SDL_Surface* surface);  // the shown picture, not yet on screen
    void Present(const SDL_Rect* area);

    FrameTable frames_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's own; SDL frees it
    FormEvents* form_ = nullptr;
    std::deque<SDL_Event> early_;  // input that came before activation
    std::shared_ptr<const DecodedPicture> shown_;
    bool exposed_ = true;        // the window needs painting afresh
    bool single_press_ = false;  // the left button is down after a single press
};

}  // namespace flatfour
