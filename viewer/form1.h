// Form1: the program's only window object. It holds the state shared by the
// play loop and the handlers for the program's lifetime, the frame table, the
// main procedure and the handlers of the picture area.
#pragma once

#include <array>
#include <cstdint>

#include "platform.h"

namespace flatfour {

// What `n` holds: between ticks the run step, kStopped or kRunning; after a
// handler, a command that the next tick takes and turns back into a run step.
inline constexpr std::int16_t kStopped = 0;
inline constexpr std::int16_t kRunning = 1;
inline constexpr std::int16_t kStartBackwards = -1;
inline constexpr std::int16_t kStartForwards = 3;
inline constexpr std::int16_t kStepBack = -2;     // while running after a start: stop in place
inline constexpr std::int16_t kStepForwards = 2;  // likewise

class Form1 final : public FormEvents {
public:
    explicit Form1(Platform& platform) : platform_(platform) {}

    // The main procedure: start-up, then the play loop, without end.
    [[noreturn]] void Form_Activate() override;

    // Handlers of the picture area.
    void Picture1_Click() override;     // switches hand-turn mode (hand_turn.cpp)
    void Picture1_DblClick() override;  // ends the program
    void Picture1_KeyPress(std::int16_t& KeyAscii) override;  // key_commands.cpp
    void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float& X,
                            float& Y) override;  // pointer.cpp

    // The pieces of the main procedure, callable one at a time.
    void StartUp();  // fills `frames`, shows the first frame, sets the start state
    void Tick();     // one pass of the play loop (play_loop.cpp)
    void Delay();    // the pause at the end of every tick (play_loop.cpp)

    // Shared state. Everything starts at 0; StartUp sets n and k.
    std::int16_t l = 0;   // frame position, 0 ... 23
    std::int16_t n = 0;   // pending command / run step
    std::int16_t m = 0;   // 1 while running backwards after a start command
    std::int16_t mm = 0;  // 1 while running forwards after a start command
    std::int16_t nm = 0;  // 0 normal mode, 1 hand-turn mode
    std::int16_t n1 = 0;  // n, m and mm saved on entering hand-turn mode
    std::int16_t m1 = 0;
    std::int16_t mm1 = 0;
    double k = 0;   // Delay's count; holds 1000000, 20000 or a float product exactly
    float yyy = 0;  // pointer Y at the last hand-turn movement

    // The frame table: slot i holds the picture of Image(i + 1).
    std::array<PictureRef, kFrameCount> frames;

private:
    Platform& platform_;
};

}  // namespace flatfour
