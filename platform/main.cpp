// flatfour: the engine animation viewer. The platform builds the window and,
// once it is active, hands control to Form1's main procedure for good.
#define SDL_MAIN_HANDLED
#include "form1.h"
#include "sdl_platform.h"

int main()
{
    flatfour::SdlPlatform platform;
    flatfour::Form1 form(platform);
    platform.Run(form);
}
