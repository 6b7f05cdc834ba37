// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Clock.h"
#include "system/Timer.h"
#include "support/ManualClock.h"

#include <functional>
#include <vector>

namespace lumetick {

class VirtualTimer;

// Told of what the virtual timers do, for a test that checks what the wake
// hints would let a real timer sleep through: when a timer is armed
// (enabled), when its owner says its hint may have changed, and around each
// tick.
class TickWatch {
public:
    virtual ~TickWatch() = default;
    virtual void armed(VirtualTimer& t) = 0;
    virtual void hintChanged(VirtualTimer& t) = 0;
    virtual void beforeTick(VirtualTimer& t) = 0;
    // Not called when the handler destroyed the timer.
    virtual void afterTick(VirtualTimer& t) = 0;
};

// Runs the program's timers against a ManualClock the way the Qt event loop
// runs them on one thread:
//  - the earliest due timer fires first; timers due at the same moment fire
//    in the order they were created;
//  - a handler that blocks (a sound, a flash) moves the clock on;
//  - a timer that fell due meanwhile fires once afterwards, and its next tick
//    comes one interval after that moment: missed ticks are never made up;
//  - a timer's first tick comes one interval after it is enabled;
//  - a wake hint changes nothing: every tick fires;
//  - a held timer does not fire; a tick that fell due meanwhile fires once
//    when the hold has ended, before any later tick;
//  - something that happens beside the timers at a moment (a sound's end)
//    comes before the ticks due at that moment, as the real sound's end
//    is read before timers that fall due after it.
class VirtualScheduler final : public TimerFactory {
public:
    explicit VirtualScheduler(ManualClock& clock) : clock_(clock) {}
    ~VirtualScheduler() override;

    std::unique_ptr<Timer> create(int intervalMs) override;

    // Fires every tick due up to and including `until`, then leaves the clock
    // at `until` (or later, if the last handler blocked past it).
    void runUntil(const QDateTime& until);
    void runFor(qint64 ms) { runUntil(clock_.now().addMSecs(ms)); }
    // Fires the next due tick or event, whenever it is; false if nothing is
    // enabled or waiting.
    bool runNext();
    // Runs `what` once at `atMs` (ms since the epoch) of the manual clock,
    // from the scheduler's loop; answers an id for cancel().
    int at(qint64 atMs, std::function<void()> what);
    void cancel(int id);

    ManualClock& clock() { return clock_; }
    void setWatch(TickWatch* w) { watch_ = w; }
    TickWatch* watch() const { return watch_; }
    // The timers that exist, in the order they were made.
    const std::vector<VirtualTimer*>& timers() const { return timers_; }
    qint64 nowMs() const { return clock_.now().toMSecsSinceEpoch(); }

private:
    friend class VirtualTimer;
    VirtualTimer* nextDue() const;
    void fireTimer(VirtualTimer* t);
    struct Event {
        int id;
        qint64 atMs;
        std::function<void()> what;
    };
    // The index of the earliest event, or -1.
    int nextEvent() const;
    void runEvent(int index);
    std::vector<Event> events_;
    int lastEventId_ = 0;

    ManualClock& clock_;
    std::vector<VirtualTimer*> timers_;
    TickWatch* watch_ = nullptr;
};

class VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualScheduler& s, int intervalMs) : sched_(&s), interval_(intervalMs) {}
    ~VirtualTimer() override;
    int interval() const override { return interval_; }
    void setEnabled(bool on) override;
    bool isEnabled() const override { return enabled_; }
    void setHeld(bool held) override { held_ = held; }
    bool isHeld() const override { return held_; }
    void wakeHintChanged() override;
    qint64 dueMs() const { return due_; }

private:
    friend class VirtualScheduler;
    VirtualScheduler* sched_;
    int interval_;
    bool enabled_ = false;
    bool held_ = false;
    qint64 due_ = 0;
};

} // namespace lumetick
