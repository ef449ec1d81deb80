// flatfour on a private X desktop: started, its window found, and what it
// shows read back as frame numbers by matching the decoded frames exactly.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "x_session.h"

namespace flatfour::e2e {

// The frame (1 ... 24) whose visible part fills the inner area of a grab of
// the client area, pixel for pixel at (2, 2); 0 if none does.
int MatchFrame(const Image& client);

// Whether the 2-pixel ring around the inner area is Picture1's sunken edge:
// darker at the top and left, lighter at the right.
bool SunkenEdge(const Image& client);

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
    // Waits until the frames move steadily in `direction` (+1 or -1): the
    // last few changes all go that way by a frame or two.
    bool WaitForRunning(int direction, milliseconds timeout = milliseconds(8000));
    // Its end, within `timeout`.
    std::optional<ExitStatus> WaitExit(milliseconds timeout = milliseconds(5000));

private:
    XSession& session_;
    std::unique_ptr<Process> process_;
    std::unique_ptr<AppWindow> window_;
};

// The shortest way from frame a to frame b on the circle of 24: positive
// forwards, negative backwards (-11 ... 12).
int FrameStep(int a, int b);

}  // namespace flatfour::e2e
