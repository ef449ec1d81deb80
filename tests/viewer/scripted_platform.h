// A stand-in for the windowing layer that lets a test drive Form1 a tick at a
// time. It hands out one distinguishable picture per image holder, records
// every call the viewer makes on it in order, never really waits, delivers
// scripted input in chosen event passes, and turns EndProgram into an
// exception so that a test can check that nothing ran after it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "form1.h"

namespace flatfour::testing {

// Thrown by EndProgram in place of ending the process.
struct ProgramEnded {};

// Thrown when a run goes on past the pass limit, so that a test whose
// scripted end never comes fails instead of looping for ever.
struct RunawayLoop {};

// The picture of image holder `holder`.
class ScriptedPicture final : public Picture {
public:
    explicit ScriptedPicture(int holder) : holder_(holder) {}
    int holder() const { return holder_; }

private:
    int holder_;
};

// One call the viewer made on the platform.
struct Call {
    enum Kind { kImagePicture, kShowPicture, kRunPendingEvents, kPause, kEndProgram };
    Kind kind;
    // Holder number; slot shown (-1 for no picture, or one not handed out
    // here); number of the event pass, counted from 1; iterations; unused.
    std::int64_t value = 0;
    bool operator==(const Call&) const = default;
};
void PrintTo(const Call& call, std::ostream* os);

inline Call ImageCall(std::int64_t holder)
{
    return {Call::kImagePicture, holder};
}
inline Call ShowCall(std::int64_t slot)
{
    return {Call::kShowPicture, slot};
}
inline Call PassCall(std::int64_t pass)
{
    return {Call::kRunPendingEvents, pass};
}
inline Call PauseCall(std::int64_t iterations)
{
    return {Call::kPause, iterations};
}
inline Call EndCall()
{
    return {Call::kEndProgram, 0};
}

// Input, as the windowing layer would hand it to the handlers.
using Action = std::function<void(Form1&)>;
Action Key(std::int16_t code);
Action Move(float x, float y, std::int16_t button = 0, std::int16_t shift = 0);
Action Click();
Action DblClick();
// Runs a check inside an event pass, e.g. to look at the state loading has reached.
Action Peek(std::function<void(const Form1&)> check);

class ScriptedPlatform final : public Platform {
public:
    static constexpr int kPassLimit = 100000;

    ScriptedPlatform();

    void Attach(Form1& form) { form_ = &form; }

    // Delivers `actions`, in order, in event pass number `pass` (from 1).
    void At(int pass, std::vector<Action> actions);
    // Delivers `actions` in the next event pass: for a Form1 between ticks,
    // the one at the end of the next tick.
    void NextPass(std::vector<Action> actions) { At(passes_ + 1, std::move(actions)); }
    // Runs `action` in every event pass, after the input scripted for it.
    void EveryPass(Action action) { every_pass_ = std::move(action); }

    const std::vector<Call>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    std::vector<int> Shown() const;            // slots shown, in order
    std::vector<int> HoldersAsked() const;     // holder numbers asked, in order
    std::vector<std::int64_t> Pauses() const;  // iterations of every pause, in order
    int LastShown() const;                     // slot shown last, -1 before any
    std::int64_t LastPause() const;            // iterations of the last pause, -1 before any
    int passes() const { return passes_; }
    const PictureRef& PictureOf(int holder) const
    {
        return pictures_.at(static_cast<std::size_t>(holder - 1));
    }

    PictureRef ImagePicture(int f) override;
    void ShowPicture(const PictureRef& picture) override;
    void RunPendingEvents() override;
    [[noreturn]] void EndProgram() override;
    void Pause(std::int64_t iterations) override;

private:
    Form1* form_ = nullptr;
    std::array<PictureRef, kFrameCount> pictures_;
    std::map<int, std::vector<Action>> script_;
    Action every_pass_;
    std::vector<Call> calls_;
    int passes_ = 0;
};

// Form1 on a scripted platform.
struct Harness {
    ScriptedPlatform platform;
    Form1 form{platform};

    Harness() { platform.Attach(form); }

    // Runs the start-up and forgets its calls, leaving the start state.
    void Start();
    // Runs one tick and returns how far it moved the frame position
    // (-12 ... 11, + forwards); fails the test if the slot shown is not `l`.
    int TickMove();
};

// The shared state of Form1, for comparing all of it at once.
struct SharedState {
    std::int16_t l, n, m, mm, nm, n1, m1, mm1;
    double k;
    float yyy;
    bool operator==(const SharedState&) const = default;
};
SharedState StateOf(const Form1& form);
void PrintTo(const SharedState& state, std::ostream* os);

}  // namespace flatfour::testing
