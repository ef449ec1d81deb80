#include "session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace flatfour {

void LaunchNoSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') return;
    // Where the address is not given, the library looks for the user's bus
    // here before it launches one.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        struct stat bus {};
        if (stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
            return;
    }
    // An address of no kind the library knows: it gives up at once, with
    // neither a fork nor a socket.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace flatfour
