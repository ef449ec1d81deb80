// The windowing layer on SDL: builds Form1's window with Picture1, hands out
// the decoded frames, shows them, and pumps the window's events, handing
// input to the form's handlers once the window has become active.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "frame_table.h"
#include "input_events.h"
#include "platform.h"
#include "window_painter.h"

namespace flatfour {

class SdlPlatform final : public Platform {
public:
    // Opens the display and builds the window, shown, with frame 1 decoded.
    // Failures go to the error report.
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Waits until the window first becomes active (or is on screen without
    // the focus for a moment), then raises Activate on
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
    // Handles every event queued now; whether there was any.
    bool HandleQueued();

    FrameTable frames_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<WindowPainter> painter_;
    InputEvents input_;
    FormEvents* form_ = nullptr;
    std::deque<SDL_Event> early_;  // input that came before activation
};

}  // namespace flatfour
