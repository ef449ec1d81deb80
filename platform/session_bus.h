// The user's D-Bus session bus, which SDL asks for as it starts (for input
// methods and the screen saver; the program needs neither). Where none runs,
// the D-Bus library would start one: it forks this process, with every
// library SDL brings mapped, to run dbus-launch, a tenth or more of the time
// to the first frame on screen, for a bus on which nothing could serve SDL.
#pragma once

namespace flatfour {

// Where no session bus is to be found, names none in the environment, so
// that nothing starts one; a running bus stays the one SDL finds. Call
// before SDL starts and before any other thread does.
void LaunchNoSessionBus();

}  // namespace flatfour
