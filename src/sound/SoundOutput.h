// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace lumetick {

// An output of the sound server: its stable name (a PulseAudio sink's name,
// which stays the same across restarts and replugging) and the description
// a mixer shows.
struct SoundDevice {
    QString name;
    QString description;
    // The server's default output, in a list of them.
    bool isDefault = false;
    bool operator==(const SoundDevice&) const = default;
};

// Where the alarms play and how loud, as the operator set it: each value is
// nothing until it is set (and then stored), which is the system's default
// output and full volume.
struct SoundOutput {
    static constexpr int kFullVolume = 100;

    // AlarmDevice: an output's stable name; empty is the system's default.
    std::optional<QString> device;
    // IDAlarmVolume, WWVAlarmVolume: percent, 0 to 100.
    std::optional<int> reminderVolume;
    std::optional<int> announcementVolume;

    QString deviceName() const { return device.value_or(QString()); }
    int reminderPercent() const { return reminderVolume.value_or(kFullVolume); }
    int announcementPercent() const { return announcementVolume.value_or(kFullVolume); }
    bool operator==(const SoundOutput&) const = default;
};

} // namespace lumetick
