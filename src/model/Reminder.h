// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Timer.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace lumetick {

class Clock;

// The station ID reminder: stopped or running, and the start of its
// ten-minute cycle. Its timer (tmrID, 750 ms) reads the clock on every tick
// and decides from the minute boundaries since the start what the tick does:
// show the countdown, sound the alarm, begin the next cycle.
class Reminder : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Running };

    Reminder(const Clock& clock, TimerFactory& timers, QObject* parent = nullptr);
    ~Reminder() override;

    State state() const { return state_; }
    bool isRunning() const { return state_ == State::Running; }
    // When the current cycle began.
    QDateTime startTime() const { return start_; }
    // Minute boundaries between the start and the last tick.
    qint64 minutesElapsed() const { return elapsed_; }
    Timer& timer() { return *timer_; }

    // The picture's click, F5 and the menu item all land here: a stopped
    // reminder starts, a running one stops, and the cycle counts from now.
    void toggle();

    // The earliest moment at or after `nowMs` at which a tick could change
    // anything, with `title` the title text shown now: tmrID's wake hint.
    qint64 nextActionMs(qint64 nowMs, const QString& title) const;

signals:
    void stateChanged(Reminder::State state);
    // The countdown title of this minute of the cycle, "( 10 ) Lumetick" to
    // "( 1 ) Lumetick".
    void countdownChanged(const QString& title);
    // The cycle's alarm second. The restart comes from a later tick (the
    // first one after the alarm's sound, which holds tmrID while it plays).
    void alarmDue();

private:
    void tick();

    const Clock& clock_;
    std::unique_ptr<Timer> timer_;
    State state_ = State::Stopped;
    QDateTime start_;
    qint64 elapsed_ = 0;
};

} // namespace lumetick
