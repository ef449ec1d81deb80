// The window as the window manager and the user see it.
#include <gtest/gtest.h>

#include "steps.h"

namespace flatfour::e2e {
namespace {

const std::string kExpectedCaption =
    "Valtu   FlatFour(H-4)EvenFiring   BalancedInertiaForcesAndMoments           "
    "Use: SpaceBar + - / * mouse , .      ESC to Quit";

TEST(Window, CaptionSizeAndWindowManagerHints)
{
    ASSERT_EQ(kExpectedCaption.size(), 124u);
    XSession session;
    Flatfour app(session);
    AppWindow& w = app.Window();

    EXPECT_EQ(w.Property("_NET_WM_NAME"),
              "_NET_WM_NAME(UTF8_STRING) = \"" + kExpectedCaption + "\"\n");

    const std::string info = w.Info();
    EXPECT_NE(info.find("Width: 1018\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 736\n"), std::string::npos) << info;

    // Fixed size, and the place left to the window manager.
    const std::string hints = w.Property("WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 1018 by 736"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 1018 by 736"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("location"), std::string::npos) << hints;

    // The title bar offers no button and the frame no resizing.
    const std::string actions = w.Property("_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
    for (const char* forbidden : {"CLOSE", "MINIMIZE", "MAXIMIZE", "RESIZE", "SHADE"})
        EXPECT_EQ(actions.find(forbidden), std::string::npos) << forbidden << " in " << actions;

    const std::string icon = w.Property("_NET_WM_ICON");
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos);
    EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos);

    EXPECT_EQ(w.Property("_NET_WM_WINDOW_TYPE").find("DIALOG"), std::string::npos);
}

TEST(Window, ShowsWholeFramesInsideTheSunkenEdgeWithNoBackground)
{
    XSession session;
    Flatfour app(session);
    // Several grabs while it plays: each must be one whole frame at (2, 2),
    // the sunken edge around it, and nothing else.
    for (int i = 0; i < 5; ++i) {
        const Image client = app.Window().Grab();
        const int frame = MatchFrame(client);
        if (frame == 0 || !SunkenEdge(client)) client.WritePpm(session.Directory() + "/bad.ppm");
        EXPECT_NE(frame, 0) << "the client area is not a frame at (2, 2)";
        EXPECT_TRUE(SunkenEdge(client));
    }
}

TEST(Window, PaintsItselfAgainAfterBeingCovered)
{
    XSession session;
    Flatfour app(session);
    const int frame = StopOnceRunning(app);  // only the exposure can repaint it now
    ASSERT_NE(frame, 0);

    // Under the cover the window's pixels are lost, so what shows once it
    // has gone was painted afresh.
    int under_cover = -1;
    session.Cover(0, 0, 1280, 1024, [&] { under_cover = app.ShownFrame(); });
    EXPECT_EQ(under_cover, 0) << "the cover did not hide the picture";

    // A repaint is whole: one grab shows the frame and the edge together.
    Image client;
    const bool repainted = PollUntil(
        [&] {
            client = app.Window().Grab();
            return MatchFrame(client) == frame && SunkenEdge(client);
        },
        milliseconds(10000));
    EXPECT_TRUE(repainted) << "shows frame " << MatchFrame(client) << " (expected " << frame
                           << "), sunken edge " << (SunkenEdge(client) ? "intact" : "missing");
}

}  // namespace
}  // namespace flatfour::e2e
