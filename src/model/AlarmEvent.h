// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace lumetick {

// The program's two alarms: the station ID reminder (of old "ID", the
// reminder's timer tmrID, the "ID" keys and controls) and the hourly
// time-signal announcement at hh:16:59 (of old "WWV", its timers tmrWWV and
// tmrSilent, the "WWV" keys and controls).
enum class AlarmKind { Reminder, Announcement };

// An alarm as the model decided it, sent to whatever shows it.
struct AlarmEvent {
    AlarmKind kind = AlarmKind::Reminder;
    // When the alarm fell due, on the program's clock.
    QDateTime moment;
    // That moment as the local clock shows it.
    QString localText;
    // The window flashes now (the silent alarm option is on, and the alarm's
    // sound, if any, is over).
    bool flash = false;
    // The desktop is told of the alarm now (the Desktop Notifications option
    // is on, and this alarm has not been told already in its moment).
    bool notify = false;
    // The alarm has just fallen due: the window asks for attention. False in
    // the word that follows the alarm's sound, which only flashes.
    bool attention = false;
};

} // namespace lumetick
