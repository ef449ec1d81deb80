// flatfour: the engine animation viewer. The platform builds the window and,
// once it is active, hands control to Form1's main procedure for good.
#define SDL_MAIN_HANDLED
#include "close_signal.h"
#include "form1.h"
#include "sdl_platform.h"
#include "x11_window.h"

int main()
{
    flatfour::EndOnCloseSignals();
    flatfour::AskForX11();
    flatfour::SdlPlatform platform;
    flatfour::Form1 form(platform);
    platform.Run(form);
}
