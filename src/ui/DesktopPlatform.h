// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Clock.h"
#include "system/ClockSync.h"
#include "system/ProcessSoundPlayer.h"
#include "system/QtTimer.h"
#include "system/SettingsStore.h"
#include "ui/CommonDialogs.h"
#include "ui/Platform.h"
#include "ui/WindowSystem.h"

namespace lumetick {

// The real machine behind the Platform seam: the system clock, Qt's timers,
// the INI settings file, the sound helper that the program starts for each sound (or a player
// given instead, as a benchmark that must stay silent does), Qt's standard dialogs and modal loops, and the
// executable's folder.
class DesktopPlatform {
public:
    explicit DesktopPlatform(AlarmPlayer* soundInstead = nullptr);

    // How the program talks to the display, set before the application
    // object connects to it. On X11 the window's pixels go over the
    // connection itself rather than through a memory segment shared with
    // the server: before painting over pixels it has handed over through
    // such a segment, Qt waits for a reply from the server that it has read
    // them, and the clock repaints the same few labels every second. That
    // is a round trip to the server, two more wake-ups of the program and a
    // wait on the X connection in every displayed second; the few kilobytes
    // of a repaint need no reply when they are sent. A choice the user made
    // in the environment is left as it is.
    static void prepareDisplayConnection();

    // Where an X server is reachable (DISPLAY is set, as XWayland sets it
    // in a Wayland session), the program runs through it unless the command
    // line (-platform) or QT_QPA_PLATFORM chooses otherwise: the minimized
    // window's title, the silent alarm's flash, the saved position and
    // always on top need what X11 lets a window do, and Qt would otherwise
    // prefer Wayland wherever a compositor runs. Sets QT_QPA_PLATFORM for
    // the application object to read, and says whether it did, so that the
    // caller takes it back once read. Qt falls back to Wayland should the X
    // server not answer.
    static bool preferX11(int argc, char** argv);

    Platform& platform() { return platform_; }
    const Clock& clock() const { return clock_; }
    TimerFactory& timers() { return timers_; }
    AlarmPlayer& sound() { return platform_.sound; }

private:
    SystemClock clock_;
    QtTimerFactory timers_;
    IniSettingsStore settings_;
    ProcessSoundPlayer processSound_;
    QtCommonDialogs dialogs_;
    QtWindowSystem windows_;
    KernelClockSync clockSync_;
    Platform platform_;
};

} // namespace lumetick
