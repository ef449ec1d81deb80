// A stand-in for the windowing layer that runs without a display: pictures
// are numbered tokens, the screen is the last token shown, every event pass
// calls a hook that may fire handlers on the form, the pause only records
// its length, and ending the program throws so that a test can catch it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform.h"

namespace flatfour::reliability {

struct NumberedPicture final : Picture {
    explicit NumberedPicture(int f) : frame(f) {}
    int frame;  // the holder number, 1 ... 24
};

struct ProgramEnded {};

class ScriptedPlatform final : public Platform {
public:
    ScriptedPlatform()
    {
        for (int f = 1; f <= kFrameCount; ++f)
            holders_[static_cast<std::size_t>(f - 1)] = std::make_shared<NumberedPicture>(f);
    }

    PictureRef ImagePicture(int f) override
    {
        return holders_.at(static_cast<std::size_t>(f - 1));
    }

    void ShowPicture(const PictureRef& picture) override
    {
        const auto* numbered = dynamic_cast<const NumberedPicture*>(picture.get());
        shown = numbered != nullptr ? numbered->frame : -1;
    }

    void RunPendingEvents() override
    {
        ++passes;
        if (on_pass) on_pass();
    }

    [[noreturn]] void EndProgram() override { throw ProgramEnded{}; }

    void Pause(std::int64_t iterations) override { last_pause = iterations; }

    std::function<void()> on_pass;  // the events of one pass
    int shown = 0;                  // frame number on screen, 0 before any
    int passes = 0;
    std::int64_t last_pause = -1;

private:
    std::array<PictureRef, kFrameCount> holders_;
};

}  // namespace flatfour::reliability
