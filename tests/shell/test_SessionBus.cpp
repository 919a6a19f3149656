// When the editor tells D-Bus there is no session bus (so that it starts
// none), and when it leaves the session's own alone.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/qt/SessionBus.h"

namespace zq {
namespace {

namespace fs = std::filesystem;

// A folder of its own, with `bus` a listening socket, a plain file or nothing.
struct RuntimeDir {
    enum Bus { Socket, File, None };
    fs::path dir;
    int fd = -1;
    explicit RuntimeDir(Bus bus) {
        dir = fs::temp_directory_path() / ("zq-sessionbus-" + std::to_string(::getpid()) + "-" + std::to_string(bus));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = (dir / "bus").string();
        if (bus == File) std::ofstream(path) << "not a socket";
        if (bus == Socket) {
            fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
            EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }
    }
    ~RuntimeDir() {
        if (fd >= 0) ::close(fd);
        fs::remove_all(dir);
    }
};

TEST(SessionBus, ConfiguredByAnAddressOrTheUsersBusSocket) {
    RuntimeDir socket(RuntimeDir::Socket), file(RuntimeDir::File), none(RuntimeDir::None);
    struct Case {
        const char* address;
        const RuntimeDir* runtime;
        bool configured;
    } const cases[] = {
        {"unix:path=/run/user/1000/bus", nullptr, true},
        {"unix:path=/nowhere", &none, true},  // given, even if it will not connect
        {nullptr, &socket, true},
        {"", &socket, true},  // empty is not given: the socket serves
        {nullptr, &file, false},
        {nullptr, &none, false},
        {"", nullptr, false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const std::string dir = c.runtime ? c.runtime->dir.string() : std::string();
        EXPECT_EQ(SessionBusConfigured(c.address, c.runtime ? dir.c_str() : nullptr), c.configured)
            << (c.address ? c.address : "(no address)") << " / " << (c.runtime ? dir : "(no runtime folder)");
    }
}

TEST(SessionBus, OnlyAMissingBusIsSetToOneThatFailsAtOnce) {
    RuntimeDir none(RuntimeDir::None);
    ::setenv("XDG_RUNTIME_DIR", none.dir.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    KeepDBusFromStartingABus();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");

    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    KeepDBusFromStartingABus();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");

    RuntimeDir socket(RuntimeDir::Socket);
    ::setenv("XDG_RUNTIME_DIR", socket.dir.c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    KeepDBusFromStartingABus();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
}

}  // namespace
}  // namespace zq
