// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Reminder.h"

#include "model/AlarmRules.h"
#include "system/Clock.h"

namespace lumetick {

Reminder::Reminder(const Clock& clock, TimerFactory& timers, QObject* parent)
    : QObject(parent), clock_(clock), timer_(timers.create(750)) {
    timer_->setHandler([this] { tick(); });
}

Reminder::~Reminder() = default;

void Reminder::toggle() {
    start_ = clock_.now();
    state_ = isRunning() ? State::Stopped : State::Running;
    timer_->setEnabled(isRunning());
    emit stateChanged(state_);
}

qint64 Reminder::nextActionMs(qint64 nowMs, const QString& title) const {
    if (!isRunning())
        return nowMs;
    // A tick also keeps the minute count it read (minutesElapsed).
    if (lumetick::minutesElapsed(start_, QDateTime::fromMSecsSinceEpoch(nowMs)) != elapsed_)
        return nowMs;
    return reminderWakeMs(start_, nowMs, title);
}

void Reminder::tick() {
    timer_->setEnabled(isRunning());
    // The second and the minute count come from two readings of the clock,
    // as they always have; a restart then reads it a third time, after
    // whatever the alarm did.
    const int second = clock_.now().time().second();
    const qint64 elapsed = lumetick::minutesElapsed(start_, clock_.now());
    elapsed_ = elapsed;
    if (const auto title = countdownTitle(elapsed))
        emit countdownChanged(*title);
    if (isAlarmMoment(elapsed, second))
        emit alarmDue();
    // On the second read at the top of the tick, so a tick whose alarm ran
    // long does not also restart; the next one does.
    if (isRestart(elapsed, second))
        start_ = clock_.now();
}

} // namespace lumetick
