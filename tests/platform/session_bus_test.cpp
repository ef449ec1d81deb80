/*
 * Checks LaunchNoSessionBus against DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR. A non-empty
 * address is left alone, and an unset one stays unset when the runtime directory holds a bus
 * socket. Otherwise, including when the address is empty, the variable becomes "disabled:". Each
 * case builds its own temporary directory and sets both variables before the call.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "session_bus.h"

namespace flatfour {
namespace {

// A runtime directory of the test's own, with or without a listening bus
// socket in it.
class RuntimeDir {
public:
    // mkdtemp rewrites the XXXXXX in `name` in place and returns it; binding a Unix socket to
    // path/bus creates the socket file in that directory.
    explicit RuntimeDir(bool with_bus)
    {
        char name[] = "/tmp/flatfour-runtime-XXXXXX";
        path_ = mkdtemp(name);
        if (!with_bus) return;
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string bus = path_ + "/bus";
        // Copying at most sizeof sun_path − 1 bytes leaves the zeroed last byte as the terminator.
        bus.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ~RuntimeDir()
    {
        if (socket_ >= 0) close(socket_);
        // remove_all deletes the socket file together with the directory.
        std::filesystem::remove_all(path_);
    }
    // Copying is deleted so that the descriptor is closed only once and the directory removed only
    // once.
    RuntimeDir(const RuntimeDir&) = delete;
    RuntimeDir& operator=(const RuntimeDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int socket_ = -1;
};

void SetOrUnset(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        // The overwrite flag 1 replaces any value left by an earlier case.
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

struct BusCase {
    const char* name;
    std::optional<std::string> address;  // DBUS_SESSION_BUS_ADDRESS before
    bool runtime_dir;                    // XDG_RUNTIME_DIR names a directory
    bool bus_socket;                     // ... that holds a bus socket
    std::optional<std::string> expected;
};

class LaunchNoSessionBusTest : public testing::TestWithParam<BusCase> {};

TEST_P(LaunchNoSessionBusTest, NamesNoBusOnlyWhereNoneIsToBeFound)
{
    const BusCase& c = GetParam();
    // The directory is made in every case; runtime_dir only decides whether XDG_RUNTIME_DIR names
    // it.
    RuntimeDir runtime(c.bus_socket);
    SetOrUnset("DBUS_SESSION_BUS_ADDRESS", c.address);
    SetOrUnset("XDG_RUNTIME_DIR",
               c.runtime_dir ? std::optional<std::string>(runtime.path()) : std::nullopt);

    LaunchNoSessionBus();

    const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.expected);
}

const std::string kRunning = "unix:path=/run/user/1000/bus";

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchNoSessionBusTest,
    testing::Values(BusCase{"AddressGiven", kRunning, false, false, kRunning},
                    BusCase{"AddressGivenBesideASocket", kRunning, true, true, kRunning},
                    BusCase{"SocketInTheRuntimeDirectory", std::nullopt, true, true, std::nullopt},
                    BusCase{"EmptyRuntimeDirectory", std::nullopt, true, false, "disabled:"},
                    BusCase{"NoRuntimeDirectory", std::nullopt, false, false, "disabled:"},
                    BusCase{"EmptyAddress", "", false, false, "disabled:"}),
    [](const testing::TestParamInfo<BusCase>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace flatfour
