// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/AlarmEvent.h"
#include "model/AlarmRules.h"

#include <QDateTime>

#include <optional>

namespace lumetick {

// Which alarm's sound comes next within the warm-up lead, read in one main
// tick: the reading now and those that the program's ticks will take in the
// next kSoundWarmUpLeadMs, a quarter of a second apart, checked against the
// alarms' own decision functions; the earliest alarm wins. `inThisSecond`
// tells that the alarm's second is the one now: its sound may already have
// played (a warm-up is then not made again) or be about to (a warm-up is
// kept). `inMs` is the time from now to the start of the alarm's second,
// the moment its sound is due. Nothing when no alarm with its sound on falls
// in that span.
inline constexpr qint64 kSoundWarmUpLeadMs = 2000;
inline constexpr qint64 kSoundWarmUpStepMs = 250;

struct SoundDueSoon {
    AlarmKind kind;
    bool inThisSecond;
    qint64 inMs;
};

// `reminderStart` is the running reminder's cycle start, or nothing when it
// does not run or its sound is off.
inline std::optional<SoundDueSoon> soundDueSoon(const QDateTime& now, const std::optional<QDateTime>& reminderStart,
                                                bool announcementSoundOn) {
    // The readings ahead on now's offset from UTC: a local time would look
    // up the system's zone at every step, some twenty times a tick, and no
    // alarm second lies within two seconds of a daylight-saving change.
    const QDateTime fixed = now.toOffsetFromUtc(now.offsetFromUtc());
    const qint64 nowSecs = fixed.toSecsSinceEpoch();
    for (qint64 ms = 0; ms <= kSoundWarmUpLeadMs; ms += kSoundWarmUpStepMs) {
        const QDateTime t = fixed.addMSecs(ms);
        const bool inThisSecond = t.toSecsSinceEpoch() == nowSecs;
        const qint64 inMs = ms - t.time().msec();
        if (reminderStart && isAlarmMoment(minutesElapsed(*reminderStart, t), t.time().second()))
            return SoundDueSoon{AlarmKind::Reminder, inThisSecond, inMs};
        if (announcementSoundOn && isWwvMoment(t.time().minute(), t.time().second()))
            return SoundDueSoon{AlarmKind::Announcement, inThisSecond, inMs};
    }
    return std::nullopt;
}

} // namespace lumetick
