// flatfour on a private X desktop: started, its window found, and what it
// shows read back as frame numbers by matching the frame pictures exactly.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "x_session.h"

namespace flatfour::e2e {

// Frame numbers 1 ... 24 lie on a circle. The frame `steps` frames on from
// frame f (backwards for negative steps).
int FrameAfter(int f, int steps);

// The shortest way from frame a to frame b: positive forwards, negative
// backwards, -12 ... 11 (half a turn counts as backwards).
int FrameStep(int a, int b);

// The frame (1 ... 24) whose visible part fills the inner area of a grab of
// the client area, pixel for pixel at (2, 2); 0 if none does.
int MatchFrame(const Image& client);

// Whether the 2-pixel ring around the inner area is Picture1's sunken edge:
// darker at the top and left, lighter at the right.
bool SunkenEdge(const Image& client);

// The shortest time a frame stays on screen while the engine runs at the
// pace it starts with.
inline constexpr milliseconds kStartPace{100};

// One look at the screen, and when it was taken: `frame` (0 for none) showed
// at some moment between `begin` and `end`.
struct Sighting {
    Clock::time_point begin;
    Clock::time_point end;
    int frame = 0;
};

// Judges, look by look, whether the engine runs steadily in `direction`
// (+1 or -1) while each frame stays at least `frame_time` on screen: several
// changes in a row, each in that direction and by no more frames than the
// time between the two sightings allows. However slow the looks, one that
// stands still or runs the other way never passes; a gap too long to tell
// the direction starts the count again.
class RunningJudge {
public:
    RunningJudge(int direction, milliseconds frame_time)
        : direction_(direction), frame_time_(frame_time)
    {
    }
    // Takes one more look; whether the engine has now been seen running.
    bool See(const Sighting& now);

private:
    int direction_;
    milliseconds frame_time_;
    std::optional<Sighting> last_;  // the latest look that saw a whole frame
    int changes_ = 0;
};

class Flatfour {
public:
    // Starts the program and waits until its window shows a frame.
    explicit Flatfour(XSession& session);

    Process& Proc() { return *process_; }
    AppWindow& Window() { return *window_; }

    // The frame on screen now (0 if the screen shows no whole frame).
    int ShownFrame();
    // Waits until the screen shows frame f.
    bool WaitForFrame(int f, milliseconds timeout = milliseconds(5000));
    // Waits until the same frame has stayed on screen for `still`; that
    // frame, or 0 if the picture would not settle in time.
    int WaitForStill(milliseconds still = milliseconds(400),
                     milliseconds timeout = milliseconds(8000));
    // The first `count` frames seen change after change (no repeats in a row).
    std::vector<int> WatchFrames(std::size_t count, milliseconds timeout = milliseconds(8000));
    // Looks at the screen until a RunningJudge finds the engine running in
    // `direction`: a slow look cannot fail a running engine.
    bool WaitForRunning(int direction, milliseconds timeout = milliseconds(8000),
                        milliseconds frame_time = kStartPace);
    // Its end, within `timeout`.
    std::optional<ExitStatus> WaitExit(milliseconds timeout = milliseconds(5000));

private:
    XSession& session_;
    std::unique_ptr<Process> process_;
    std::unique_ptr<AppWindow> window_;
};

}  // namespace flatfour::e2e
