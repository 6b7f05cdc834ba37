// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AlarmRules.h"

#include <algorithm>

namespace lumetick {

namespace {
constexpr qint64 kSecondMs = 1000;
constexpr qint64 kMinuteMs = 60 * kSecondMs;
constexpr qint64 kHourMs = 60 * kMinuteMs;

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

// Whole minutes from a fixed origin, with the seconds dropped, of the
// instant `t` read on a clock that is `offsetSecs` ahead of UTC.
qint64 minuteNumber(const QDateTime& t, int offsetSecs) { return floorDiv(t.toSecsSinceEpoch() + offsetSecs, 60); }

// The first moment at or after `nowMs` that reads hh:16:59 on a clock
// `offsetSecs` ahead of UTC.
qint64 wwvMomentOnOffset(qint64 nowMs, int offsetSecs) {
    constexpr qint64 kMoment = (16 * 60 + 59) * kSecondMs;
    const qint64 intoHour = floorMod(nowMs + offsetSecs * kSecondMs, kHourMs);
    if (intoHour >= kMoment && intoHour < kMoment + kSecondMs)
        return nowMs;
    return nowMs + floorMod(kMoment - intoHour, kHourMs);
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

qint64 reminderWakeMs(const QDateTime& start, qint64 nowMs, const QString& title) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    const qint64 elapsed = minutesElapsed(start, now);
    if (elapsed > kIdCycleMinutes)
        return nowMs;
    if (elapsed == kIdCycleMinutes)
        return now.time().second() >= 1 ? nowMs : (floorDiv(nowMs, kSecondMs) + 1) * kSecondMs;
    if (const auto countdown = countdownTitle(elapsed); countdown && *countdown != title)
        return nowMs;
    const qint64 offsetMs = start.offsetFromUtc() * kSecondMs;
    return (floorDiv(nowMs + offsetMs, kMinuteMs) + 1) * kMinuteMs - offsetMs;
}

qint64 nextWwvMomentMs(qint64 nowMs) {
    const int before = QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc();
    const int after = QDateTime::fromMSecsSinceEpoch(nowMs + kHourMs).offsetFromUtc();
    return std::min(wwvMomentOnOffset(nowMs, before), wwvMomentOnOffset(nowMs, after));
}

} // namespace lumetick
