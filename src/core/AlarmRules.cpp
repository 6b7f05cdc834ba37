// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AlarmRules.h"

namespace lumetick {

namespace {
// Whole minutes from a fixed origin, with the seconds dropped, of the
// instant `t` read on a clock that is `offsetSecs` ahead of UTC.
qint64 minuteNumber(const QDateTime& t, int offsetSecs) {
    const qint64 secs = t.toSecsSinceEpoch() + offsetSecs;
    return secs >= 0 ? secs / 60 : (secs - 59) / 60;
}
} // namespace

// Both times are read on the cycle's starting offset. While the zone keeps
// its offset this counts the minute boundaries of the local clock the
// operator reads; when daylight saving changes the offset within a cycle,
// the local clock repeats or skips an hour, and counting its fields would
// stall the reminder for that hour or end the cycle at once. Read on one
// offset, ten minutes that really pass are ten boundaries either way. A
// clock that is set back is set back on the time line too, so it still
// counts back below zero.
qint64 minutesElapsed(const QDateTime& start, const QDateTime& now) {
    const int offset = start.offsetFromUtc();
    return minuteNumber(now, offset) - minuteNumber(start, offset);
}

std::optional<QString> countdownTitle(qint64 elapsed) {
    if (elapsed < 0 || elapsed >= kIdCycleMinutes)
        return std::nullopt;
    return QStringLiteral("( %1 ) Lumetick").arg(kIdCycleMinutes - elapsed);
}

} // namespace lumetick
