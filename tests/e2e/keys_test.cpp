// The keyboard commands, typed as a user types them, read off the screen.
#include <gtest/gtest.h>

#include "steps.h"

namespace flatfour::e2e {
namespace {

TEST(Keys, StopStepAndStartWithoutClickingFirst)
{
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();

    // It plays forwards by itself; the keys reach it with no click.
    int frame = StopOnceRunning(app);
    ASSERT_NE(frame, 0);

    struct Step {
        const char* keysym;
        int step;
    };
    const Step steps[] = {
        {"asterisk", +1},
        {"space", +1},
        {"period", +1},
        {"slash", -1},
        {"KP_Multiply", +1},
        {"KP_Divide", -1},
        {"slash", -1},
        // Keys that type no command character change nothing.
        {"a", 0},
        {"F5", 0},
        {"Left", 0},
        {"Shift_L", 0},
        {"Return", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keysym);
        w.Key(s.keysym);
        ExpectStep(app, frame, s.step);
        if (frame == 0) frame = app.WaitForStill();
    }

    struct Start {
        const char* keysym;
        int direction;
    };
    const Start starts[] = {
        {"plus", +1}, {"minus", -1}, {"comma", +1}, {"KP_Subtract", -1}, {"KP_Add", +1},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.keysym);
        w.Key(s.keysym);
        EXPECT_TRUE(app.WaitForRunning(s.direction));
    }
    // Escape ends it cleanly; in a sanitizer build a fault found on the way
    // would have ended it otherwise.
    w.Key("Escape");
    const std::optional<ExitStatus> status = app.WaitExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe() << "\n"
                                                     << app.Proc().Stderr();
}

}  // namespace
}  // namespace flatfour::e2e
