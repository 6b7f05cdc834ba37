#pragma once

namespace lumetick {

class Clock;
class TimerFactory;
class SettingsStore;
class SoundPlayer;
class CommonDialogFactory;
class WindowSystem;

// The facilities the windows use that a test replaces: time, timers, the
// settings store, sound, the common dialogs and modal showing.
struct Platform {
    Clock& clock;
    TimerFactory& timers;
    SettingsStore& settings;
    SoundPlayer& sound;
    CommonDialogFactory& dialogs;
    WindowSystem& windows;
};

} // namespace lumetick
