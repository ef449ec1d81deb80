// The judgement of "running" behind WaitForRunning, fed with the looks that
// a harness would take at an engine that turns at a known pace: slow looks
// must not fail a running engine, and no speed of looking may pass one that
// stands, turns the other way, or jumps about.
#include <gtest/gtest.h>

#include "flatfour_app.h"

namespace flatfour::e2e {
namespace {

struct Engine {
    int direction;           // +1 forwards, -1 backwards, 0 standing
    milliseconds per_frame;  // how long each frame stays
    int jump = 1;            // frames moved each time
};

struct Looks {
    milliseconds every;  // from the start of one look to the start of the next
    milliseconds takes;  // how long one look takes
};

// Whether the judge, waiting for `judged` at the start pace, finds the
// engine running within eight seconds of looks.
bool Passes(const Engine& engine, const Looks& looks, int judged)
{
    RunningJudge judge(judged, kStartPace);
    const Clock::time_point start{};
    for (milliseconds at{0}; at < milliseconds(8000); at += looks.every) {
        // The look sees the frame shown half way through it.
        const milliseconds seen_at = at + looks.takes / 2;
        const auto moves = static_cast<int>(seen_at / engine.per_frame);
        const int frame = FrameAfter(5, engine.direction * engine.jump * moves);
        if (judge.See({start + at, start + at + looks.takes, frame})) return true;
    }
    return false;
}

struct Case {
    const char* what;
    Engine engine;
    Looks looks;
    int judged;
    bool passes;
};

TEST(RunningJudge, PassesARunningEngineHoweverSlowlyItIsWatchedAndNothingElse)
{
    using ms = milliseconds;
    const Case cases[] = {
        {"forwards, quick looks", {+1, ms(100)}, {ms(10), ms(4)}, +1, true},
        {"backwards, quick looks", {-1, ms(100)}, {ms(10), ms(4)}, -1, true},
        // Looks as slow as a sanitizer build's on two busy cores: steps of
        // three or four frames between looks.
        {"forwards, looks of 350 ms", {+1, ms(100)}, {ms(350), ms(340)}, +1, true},
        {"backwards, looks of 380 ms", {-1, ms(100)}, {ms(380), ms(370)}, -1, true},
        {"forwards, looks of 390 ms", {+1, ms(100)}, {ms(390), ms(385)}, +1, true},
        {"forwards, looks of 45 ms", {+1, ms(100)}, {ms(45), ms(40)}, +1, true},
        {"forwards, slower than the start pace", {+1, ms(400)}, {ms(30), ms(20)}, +1, true},
        {"standing, quick looks", {0, ms(100)}, {ms(10), ms(4)}, +1, false},
        {"standing, slow looks", {0, ms(100)}, {ms(350), ms(340)}, +1, false},
        {"backwards, waiting for forwards", {-1, ms(100)}, {ms(10), ms(4)}, +1, false},
        {"forwards, waiting for backwards", {+1, ms(100)}, {ms(350), ms(340)}, -1, false},
        // Fourteen frames back look like ten forwards on the circle.
        {"backwards, looks of 1.4 s", {-1, ms(100)}, {ms(1400), ms(100)}, +1, false},
        {"backwards, looks of 1.3 s", {-1, ms(100)}, {ms(1300), ms(1290)}, +1, false},
        // Steps larger than the time between looks explains.
        {"jumping seven frames at a time", {+1, ms(100), 7}, {ms(30), ms(20)}, +1, false},
        {"jumping five frames at a time", {+1, ms(100), 5}, {ms(350), ms(340)}, +1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Passes(c.engine, c.looks, c.judged), c.passes);
    }
}

TEST(RunningJudge, LooksThatSeeNoWholeFrameNeitherCountNorBreakTheRun)
{
    RunningJudge judge(+1, kStartPace);
    const Clock::time_point t{};
    const int frames[] = {3, 0, 4, 5, 0, 0, 6};
    int at = 0;
    for (int frame : frames) {
        EXPECT_FALSE(judge.See({t + milliseconds(at), t + milliseconds(at + 5), frame}));
        at += 100;
    }
    EXPECT_TRUE(judge.See({t + milliseconds(at), t + milliseconds(at + 5), 7}));
}

}  // namespace
}  // namespace flatfour::e2e
