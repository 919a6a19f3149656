#pragma once

// With no session bus to reach, D-Bus starts one (autolaunch: it forks and
// runs dbus-launch, which may leave a daemon behind) the first time Qt asks
// for the bus, and at start-up it asks twice: the accessibility bridge and
// the menu bar (for a desktop-wide menu). Neither can work without a bus of
// the session's own, so the editor tells D-Bus there is none instead.

namespace zq {

// Whether D-Bus would find a session bus without starting one: an address
// is given (`address`, DBUS_SESSION_BUS_ADDRESS), or the user's bus socket
// is there (`runtimeDir`/bus, XDG_RUNTIME_DIR). Null or empty: not given.
bool SessionBusConfigured(const char* address, const char* runtimeDir);

// Before the QApplication: with no session bus configured, sets
// DBUS_SESSION_BUS_ADDRESS to an address that fails at once ("disabled:"),
// for this process and what it starts. Leaves a configured one alone.
void KeepDBusFromStartingABus();

}  // namespace zq
