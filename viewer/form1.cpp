#include "form1.h"

namespace flatfour {

void Form1::Form_Activate()
{
    StartUp();
    for (;;) Tick();
}

void Form1::StartUp()
{
    // The first frame goes on screen before anything else is taken, so the
    // window shows a picture from its first event pass on.
    frames[0] = platform_.ImagePicture(1);
    platform_.ShowPicture(frames[0]);

    // Each further frame costs only a reference; the window stays live by
    // running its events after every one.
    for (int i = 1; i < kFrameCount; ++i) {
        frames[static_cast<std::size_t>(i)] = platform_.ImagePicture(i + 1);
        platform_.RunPendingEvents();
    }

    // The start state, over whatever the handlers stored while loading.
    n = kRunning;
    k = 1000000;
}

void Form1::Picture1_DblClick()
{
    platform_.EndProgram();
}

}  // namespace flatfour
