// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DesktopPlatform.h"

#include "system/ProgramFolder.h"

namespace lumetick {

void DesktopPlatform::prepareDisplayConnection() {
    // Only an unset variable is filled in, so a value the user already exported, even one turning
    // shared memory back on, stays as it is.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

bool DesktopPlatform::preferX11(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // Scanning starts at 1 because argv[0] is the program itself; an explicit -platform option
    // leaves the choice to Qt.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-platform" || a == "--platform")
            return false;
    }
    const bool waylandToo = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (!waylandToo)
        return false; // Qt takes the X server by itself
    // Wayland is listed after xcb so Qt can fall back to it; returning true tells the caller to
    // remove the variable again.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    return true;
}

// platform_ is declared after every member it refers to, so they exist before it binds them; a
// null soundInstead selects processSound_.
DesktopPlatform::DesktopPlatform(AlarmPlayer* soundInstead)
    : processSound_(ProcessSoundPlayer::defaultHelperPath(executableFolder())),
      platform_{
          clock_,   timers_,  settings_,         soundInstead ? *soundInstead : static_cast<AlarmPlayer&>(processSound_),
          dialogs_, windows_, executableFolder()} {
    platform_.clockSync = &clockSync_;
}

} // namespace lumetick
