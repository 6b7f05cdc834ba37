// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <optional>

namespace lumetick {

// The station ID reminder's decisions, as plain functions of the time read
// in one tick.

constexpr int kIdCycleMinutes = 10;

// Minute boundaries (instants hh:mm:00) after `start` and not after `now`,
// counted with the date so that a cycle may run across midnight, and on the
// time line so that a change of daylight-saving time neither stalls nor
// shortens a cycle. Negative when the clock was set back before `start`.
qint64 minutesElapsed(const QDateTime& start, const QDateTime& now);

// The countdown title for an elapsed count of 0 to 9 ("( 10 ) Lumetick" …
// "( 1 ) Lumetick"); nothing for any other count, which leaves the title.
std::optional<QString> countdownTitle(qint64 elapsed);

// The minutes left in the cycle as the countdown shows them, 10 to 1: a
// count outside the cycle's ten minutes (the alarm minute before the next
// cycle begins, or a clock set back before the start) shows the nearest end
// of the countdown.
constexpr int countdownMinutesLeft(qint64 elapsed) {
    return kIdCycleMinutes - int(std::clamp<qint64>(elapsed, 0, kIdCycleMinutes - 1));
}

// The alarm falls in the tick that reads elapsed 10 and second 1.
constexpr bool isAlarmMoment(qint64 elapsed, int second) { return elapsed == kIdCycleMinutes && second == 1; }

// A new cycle starts at the first tick of the alarm minute that reads a
// second of 2 or more. A cycle whose alarm minute passed unseen (the thread
// was blocked through it, or the clock jumped forward) would otherwise never
// come back; it starts anew at the first tick that sees it, with no alarm
// for the missed minute.
constexpr bool isRestart(qint64 elapsed, int second) {
    return (elapsed == kIdCycleMinutes && second > 1) || elapsed > kIdCycleMinutes;
}

// Wake hints: the earliest moment (ms since the epoch) at which a tick could
// act, asked at `nowMs`; `nowMs` when a tick now would act.

// The reminder's: a tick acts when it would show a countdown title other
// than `title` (the title text shown now), in the alarm minute from its
// second 1 (the alarm, then the restart), and after a missed alarm minute
// (the restart). Otherwise nothing changes before the next minute boundary
// on the start's offset, the way minutesElapsed counts them, or before
// second 1 in the alarm minute's second 0.
qint64 reminderWakeMs(const QDateTime& start, qint64 nowMs, const QString& title);

// Whether the hourly WWV announcement falls in this minute and second.
constexpr bool isWwvMoment(int minute, int second) { return minute == 16 && second == 59; }

// What the main window's tick does about the announcement at this reading.
enum class WwvTrigger { Nothing, EnableWwvTimer, EnableSilentTimer };
constexpr WwvTrigger wwvTrigger(int minute, int second, bool soundTicked, bool silentTicked) {
    if (!isWwvMoment(minute, second))
        return WwvTrigger::Nothing;
    if (soundTicked)
        return WwvTrigger::EnableWwvTimer;
    if (silentTicked)
        return WwvTrigger::EnableSilentTimer;
    return WwvTrigger::Nothing;
}

// tmrWWV's: the start of the next second that reads hh:16:59 on the local
// clock, or `nowMs` inside such a second. A change of offset within the
// coming hour (daylight saving) is allowed for by taking the earlier of the
// readings on the offsets before and after it.
qint64 nextWwvMomentMs(qint64 nowMs);

} // namespace lumetick
