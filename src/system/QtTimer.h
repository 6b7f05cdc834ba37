// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Timer.h"

#include <QTimer>

namespace lumetick {

// The real timer. It is phase-locked to the wall clock: each tick is armed as
// a single shot for the next multiple of the interval (counted from the epoch)
// plus a small lead, so a 500 ms clock shows each new second a few
// milliseconds after it begins instead of at a random offset, and timers whose
// intervals divide each other (250, 500 ms) wake the program together.
// Being a single shot, a tick that fell due while the thread was blocked
// fires once and is then re-armed on the grid; it never fires twice.
//
// With a wake hint, the shot is armed for the first grid point at or after
// the hinted moment instead, and asked again after each tick's handler
// (unless the next tick already fell due meanwhile) and at wakeHintChanged().
// A shot armed minutes ahead counts on the wall clock going on as it did:
// when the wall clock moves against the monotonic one (set forward or back),
// every timer is armed again from the new time, noticed at once where the
// kernel tells (Linux), and otherwise at the next wake of any timer.
class QtTimer final : public Timer {
public:
    explicit QtTimer(int intervalMs);
    ~QtTimer() override;

    int interval() const override { return interval_; }
    void setEnabled(bool on) override;
    bool isEnabled() const override { return enabled_; }
    // A tick that falls due while held is marked and fires once after the
    // hold ends, from the event loop.
    void setHeld(bool held) override;
    bool isHeld() const override { return held_; }
    void wakeHintChanged() override;

    // Milliseconds from `nowMsSinceEpoch` to the next grid point of the
    // interval, plus the lead. Always at least 1.
    static int delayToNextTick(qint64 nowMsSinceEpoch, int intervalMs);
    // Milliseconds from `nowMsSinceEpoch` to the first grid point (plus the
    // lead) that is both after now and at or after `hintMs`; a hint at or
    // before now gives the next grid point. Always at least 1; a hint more
    // than kMaxSleepMs ahead counts as that far.
    static int delayToTick(qint64 nowMsSinceEpoch, int intervalMs, qint64 hintMs);
    static constexpr int kLeadMs = 3;
    static constexpr qint64 kMaxSleepMs = 24LL * 3600 * 1000;
    // How far the wall clock may move against the monotonic clock before the
    // timers are armed again.
    static constexpr qint64 kClockJumpMs = 40;

    // Arms every enabled timer again from the wall clock now, except those
    // whose tick already fell due (they fire once, as always).
    static void rearmAll();

private:
    void arm();
    void rearmIfPending();
    void onTimeout();
    static void rearmAfterClockJump(const QtTimer* except);

    QTimer timer_;
    int interval_;
    bool enabled_ = false;
    bool held_ = false;
    bool dueWhileHeld_ = false;
    // Wall clock less monotonic clock when the shot was armed.
    qint64 armedOffsetMs_ = 0;
    // Cleared when the timer goes, so that a handler that destroys its own
    // timer is noticed after it returns.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> create(int intervalMs) override { return std::make_unique<QtTimer>(intervalMs); }
};

} // namespace lumetick
