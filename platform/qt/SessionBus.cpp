#include "platform/qt/SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace zq {

bool SessionBusConfigured(const char* address, const char* runtimeDir) {
    if (address && *address) return true;
    if (!runtimeDir || !*runtimeDir) return false;
    // D-Bus takes the user's bus socket when no address is given.
    struct stat st {};
    return ::stat((std::string(runtimeDir) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void KeepDBusFromStartingABus() {
    if (SessionBusConfigured(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace zq
