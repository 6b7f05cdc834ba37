// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Timer.h"

#include <QTimer>

namespace lumetick {

// The real timer. It is phase-locked to the wall clock: each tick is armed as
// a single shot for the next multiple of the interval (counted from the epoch)
// plus a small lead, so a 500 ms clock shows each new second a few
// milliseconds after it begins instead of at a random offset, and timers whose
// intervals divide each other (250, 500 ms) wake the program together.
// Being a single shot, a tick that fell due while the thread was blocked
// fires once and is then re-armed on the grid; it never fires twice.
class QtTimer final : public Timer {
public:
    explicit QtTimer(int intervalMs);
    ~QtTimer() override;

    // While a Hold lives, no QtTimer fires: one that falls due is marked
    // and fires once after the last Hold has gone, the marked ones in the
    // order they fell due, from the event loop. The program holds its timers
    // while a sound plays and other events are handled.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
    void setInterval(int ms) override;
    int interval() const override { return interval_; }
    void setEnabled(bool on) override;
    bool isEnabled() const override { return enabled_; }

    // Milliseconds from `nowMsSinceEpoch` to the next grid point of the
    // interval, plus the lead. Always at least 1.
    static int delayToNextTick(qint64 nowMsSinceEpoch, int intervalMs);
    static constexpr int kLeadMs = 3;

private:
    void arm();
    void onTimeout();
    void forgetDueTick();

    QTimer timer_;
    int interval_;
    bool enabled_ = false;
    bool dueWhileHeld_ = false;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> create(int intervalMs) override { return std::make_unique<QtTimer>(intervalMs); }
};

} // namespace lumetick
