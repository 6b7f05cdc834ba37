// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/ClockSync.h"
#include "core/ProcessSoundPlayer.h"
#include "core/QtTimer.h"
#include "core/SettingsStore.h"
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
    explicit DesktopPlatform(SoundPlayer* soundInstead = nullptr);

    Platform& platform() { return platform_; }
    const Clock& clock() const { return clock_; }
    TimerFactory& timers() { return timers_; }
    SoundPlayer& sound() { return platform_.sound; }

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
