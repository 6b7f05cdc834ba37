// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/VirtualScheduler.h"

#include <algorithm>

namespace lumetick {

// Clearing each timer's back-pointer lets a timer that outlives the scheduler be disabled or
// destroyed without touching it.
VirtualScheduler::~VirtualScheduler() {
    for (VirtualTimer* t : timers_)
        t->sched_ = nullptr;
}

std::unique_ptr<Timer> VirtualScheduler::create(int intervalMs) {
    auto t = std::make_unique<VirtualTimer>(*this, intervalMs);
    // The scheduler keeps only a raw pointer. The timer's destructor removes it, and the creation
    // order kept here breaks ties in nextDue().
    timers_.push_back(t.get());
    return t;
}

VirtualTimer::~VirtualTimer() {
    if (sched_) {
        auto& v = sched_->timers_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void VirtualTimer::setEnabled(bool on) {
    // A repeated enable returns here, so it does not push a pending tick back.
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on && sched_) {
        // Enabled at 10:00:00.000 with a 1000 ms interval, the first tick is due at 10:00:01.000.
        // A disable leaves due_ as it is, and nextDue() skips the timer.
        due_ = sched_->nowMs() + interval_;
        if (sched_->watch_)
            sched_->watch_->armed(*this);
    }
}

void VirtualTimer::wakeHintChanged() {
    if (enabled_ && sched_ && sched_->watch_)
        sched_->watch_->hintChanged(*this);
}

VirtualTimer* VirtualScheduler::nextDue() const {
    VirtualTimer* best = nullptr;
    for (VirtualTimer* t : timers_)
        if (t->enabled_ && !t->held_ && (!best || t->due_ < best->due_))
            best = t;
    return best;
}

void VirtualScheduler::fireTimer(VirtualTimer* t) {
    const qint64 now = nowMs();
    if (t->due_ > now)
        clock_.advance(t->due_ - now);
    // The next tick is one interval after this one actually ran; if the
    // handler blocks past it, the tick comes once, right after the handler.
    t->due_ = nowMs() + t->interval_;
    TickWatch* watch = watch_;
    if (watch)
        watch->beforeTick(*t);
    t->fire();
    // A handler may have destroyed its own timer, so afterTick runs only if the timer is still
    // registered.
    if (watch && std::find(timers_.begin(), timers_.end(), t) != timers_.end())
        watch->afterTick(*t);
}

int VirtualScheduler::at(qint64 atMs, std::function<void()> what) {
    events_.push_back({++lastEventId_, atMs, std::move(what)});
    return lastEventId_;
}

void VirtualScheduler::cancel(int id) {
    events_.erase(std::remove_if(events_.begin(), events_.end(), [id](const Event& e) { return e.id == id; }),
                  events_.end());
}

int VirtualScheduler::nextEvent() const {
    int best = -1;
    for (int i = 0; i < int(events_.size()); ++i)
        if (best < 0 || events_[i].atMs < events_[best].atMs)
            best = i;
    return best;
}

void VirtualScheduler::runEvent(int index) {
    // The event is taken out before it runs, so it can add or cancel events without leaving a
    // stale index.
    Event e = std::move(events_[index]);
    events_.erase(events_.begin() + index);
    if (e.atMs > nowMs())
        clock_.advance(e.atMs - nowMs());
    e.what();
}

bool VirtualScheduler::runNext() {
    const int e = nextEvent();
    VirtualTimer* t = nextDue();
    // With <=, an event beats a tick due at the same moment.
    if (e >= 0 && (!t || events_[e].atMs <= t->due_)) {
        runEvent(e);
        return true;
    }
    if (!t)
        return false;
    fireTimer(t);
    return true;
}

void VirtualScheduler::runUntil(const QDateTime& until) {
    const qint64 end = until.toMSecsSinceEpoch();
    for (;;) {
        const int e = nextEvent();
        VirtualTimer* t = nextDue();
        if (e >= 0 && events_[e].atMs <= end && (!t || events_[e].atMs <= t->due_)) {
            runEvent(e);
            continue;
        }
        if (!t || t->due_ > end)
            break;
        fireTimer(t);
    }
    // If nothing was due, the clock still ends at `until`.
    if (nowMs() < end)
        clock_.advance(end - nowMs());
}

} // namespace lumetick
