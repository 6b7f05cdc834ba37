// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace lumetick {

// The desktop session's message bus (D-Bus), which the program's desktop
// notifications use, and Qt itself (the platform theme's global menu and
// tray checks, the accessibility bridge). Connecting to it waits for the
// bus's answer without a bound, and with no bus named libdbus launches one
// of its own (dbus-launch), which then outlives the program. Notifications
// are optional, the clock is not.
//
// Called once before the application object is made, prepareSessionBus()
// decides: a bus named by DBUS_SESSION_BUS_ADDRESS, or else the usual
// socket `bus` in the user's runtime folder, is used when it answers the
// first line of the D-Bus greeting within kAnswerMs; otherwise (none named,
// none answers) the program does without, and the address is set to one
// that libdbus turns down at once, so that nothing in the process waits on
// a bus or launches one. A bus that was named but did not answer is told in
// one line on standard error.
class SessionBus {
public:
    static constexpr int kAnswerMs = 2000;

    static void prepare();
    // Whether a bus is named to connect to (after prepare(): one that
    // answered): by the environment, or by the runtime folder's socket.
    // Without one, libdbus would launch a bus of its own.
    static bool named();

    // Whether a bus at `address` (a D-Bus address: entries such as
    // "unix:path=/run/user/1000/bus", separated by ';') answers within
    // `timeoutMs`: connected to, it answers the greeting's first line.
    // Entries of a kind that cannot be tried this way (not a Unix socket)
    // count as answering.
    static bool answers(const QByteArray& address, int timeoutMs);

    // What the address is set to when the program does without a bus.
    static constexpr const char* kNoBusAddress = "disabled:";
};

} // namespace lumetick
