// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace lumetick {

// A periodic timer on the user-interface thread. Enabling a timer that is
// already enabled changes nothing (its phase is kept), as the program's
// handlers rely on: the WWV trigger and the reminder tick both "enable" a
// timer that may already run.
//
// Wake hint: the owner may tell the timer the earliest wall-clock moment (ms
// since the epoch) at which a tick could do anything visible, as a function
// of the moment it is asked; a moment at or before then means "every tick".
// A timer that sleeps through ticks (the real one) arms its next tick at the
// first point of its usual schedule at or after that moment, so a program
// whose timers have nothing to do does not wake for them. Nothing else about
// a tick changes. The owner calls wakeHintChanged() whenever the answer may
// have changed for a reason other than the passing of time (its state was
// changed from outside a tick); a timer that fires every tick ignores both.
class Timer {
public:
    using WakeHint = std::function<qint64(qint64 nowMsSinceEpoch)>;

    virtual ~Timer() = default;
    virtual int interval() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    // While held the timer does not fire. A tick that falls due meanwhile is
    // kept: it fires once, from the event loop, after the hold ends, and the
    // ticks after it follow its usual schedule; missed ticks are never made
    // up. Its owner holds it while something must not be interrupted (an
    // alarm sound) and the rest of the program goes on.
    virtual void setHeld(bool held) = 0;
    virtual bool isHeld() const = 0;
    void setHandler(std::function<void()> h) { handler_ = std::move(h); }

    void setWakeHint(WakeHint hint) {
        hint_ = std::move(hint);
        wakeHintChanged();
    }
    // The earliest moment a tick could act, asked at `nowMs`; `nowMs` itself
    // for a timer without a hint.
    qint64 wakeHintAt(qint64 nowMs) const { return hint_ ? hint_(nowMs) : nowMs; }
    bool hasWakeHint() const { return bool(hint_); }
    virtual void wakeHintChanged() {}

protected:
    void fire() {
        if (handler_)
            handler_();
    }

private:
    std::function<void()> handler_;
    WakeHint hint_;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> create(int intervalMs) = 0;
};

} // namespace lumetick
