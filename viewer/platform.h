// What the viewer needs of the windowing layer, and what the windowing layer
// calls back on the viewer. Nothing here knows which toolkit sits underneath:
// the real program uses the SDL layer in platform/, the tests a scripted one.
#pragma once

#include <cstdint>
#include <memory>

namespace flatfour {

// A decoded picture, ready to be shown. The windowing layer owns the concrete
// type; the viewer only keeps references and hands them back.
class Picture {
public:
    virtual ~Picture() = default;
};

// A counted reference to a decoded picture.
using PictureRef = std::shared_ptr<const Picture>;

// Number of frame pictures the window carries: Image1 ... Image24.
inline constexpr int kFrameCount = 24;

// The operations the viewer calls.
class Platform {
public:
    virtual ~Platform() = default;

    // The picture held by image holder `f` (Image1 ... Image24, f = 1 ... 24),
    // as a shared reference; the holder keeps its own.
    virtual PictureRef ImagePicture(int f) = 0;

    // Picture1 shows `picture` from now on, unscaled at its inner top-left
    // corner; on screen by the end of the next RunPendingEvents at the latest.
    virtual void ShowPicture(const PictureRef& picture) = 0;

    // Delivers every pending window event to the handlers, in order of
    // arrival, each to its end, and returns when none is left.
    virtual void RunPendingEvents() = 0;

    // Closes the window and ends the program at once.
    [[noreturn]] virtual void EndProgram() = 0;

    // The pause of Delay's count: waits for `iterations` iterations of the
    // count, serving no event meanwhile. Zero iterations wait not at all.
    virtual void Pause(std::int64_t iterations) = 0;
};

// The handlers the windowing layer calls on the window object (Form1).
class FormEvents {
public:
    virtual ~FormEvents() = default;

    // The window became active for the first time. The main procedure: it
    // never returns (it ends through EndProgram or a failure).
    virtual void Form_Activate() = 0;

    // A single click on the picture area.
    virtual void Picture1_Click() = 0;

    // A double click on the picture area.
    virtual void Picture1_DblClick() = 0;

    // A typed character, as its character code (Escape is 27).
    virtual void Picture1_KeyPress(std::int16_t& KeyAscii) = 0;

    // The pointer moved over the picture area; X and Y in the area's own
    // scale (0 ... 14.8828 across, 0 ... 29.84375 down).
    virtual void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float& X,
                                    float& Y) = 0;
};

}  // namespace flatfour
