// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumetick {

class Clock;
class TimerFactory;
class SettingsStore;
class AlarmPlayer;
class ClockSync;
class CommonDialogs;
class WindowSystem;

// What the windows use of the machine, each replaceable in a test: time,
// timers, the settings store, sound, the standard dialogs, modal showing,
// and the program's folder (where default.wav, ReadMe.txt and Lumetick.hlp
// lie; also the current folder against which a relative sound path plays).
struct Platform {
    const Clock& clock;
    TimerFactory& timers;
    SettingsStore& settings;
    AlarmPlayer& sound;
    CommonDialogs& dialogs;
    WindowSystem& windows;
    QString programFolder;
    // The system clock's synchronisation state, shown on the UTC clock; none
    // shown without it.
    ClockSync* clockSync = nullptr;

    // Makes the program's folder the current folder; false if it cannot.
    bool enterProgramFolder() const;
};

} // namespace lumetick
