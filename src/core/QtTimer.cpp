// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/QtTimer.h"

#include <QDateTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace lumetick {

namespace {
int g_holds = 0;
// The timers that fell due while held, in the order they did.
std::vector<QtTimer*>& dueWhileHeld() {
    static std::vector<QtTimer*> timers;
    return timers;
}
} // namespace

QtTimer::Hold::Hold() { ++g_holds; }

QtTimer::Hold::~Hold() {
    if (--g_holds > 0)
        return;
    // Each fires once, from the event loop, after whatever holds the thread
    // now has returned to it; a zero-delay single shot keeps their order.
    const std::vector<QtTimer*> due = std::exchange(dueWhileHeld(), {});
    for (QtTimer* t : due) {
        t->dueWhileHeld_ = false;
        if (t->enabled_)
            t->timer_.start(0);
    }
}

QtTimer::QtTimer(int intervalMs) : interval_(intervalMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimeout(); });
}

QtTimer::~QtTimer() { forgetDueTick(); }

void QtTimer::forgetDueTick() {
    if (!dueWhileHeld_)
        return;
    dueWhileHeld_ = false;
    auto& due = dueWhileHeld();
    due.erase(std::remove(due.begin(), due.end(), this), due.end());
}

void QtTimer::setInterval(int ms) {
    interval_ = ms;
    if (enabled_)
        arm();
}

void QtTimer::setEnabled(bool on) {
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        arm();
    } else {
        timer_.stop();
        forgetDueTick();
    }
}

int QtTimer::delayToNextTick(qint64 nowMs, int intervalMs) {
    if (intervalMs <= 0)
        return 1;
    const qint64 next = ((nowMs - kLeadMs) / intervalMs + 1) * intervalMs + kLeadMs;
    return int(std::max<qint64>(1, next - nowMs));
}

void QtTimer::arm() { timer_.start(delayToNextTick(QDateTime::currentMSecsSinceEpoch(), interval_)); }

void QtTimer::onTimeout() {
    if (!enabled_)
        return;
    if (g_holds > 0) {
        if (!dueWhileHeld_) {
            dueWhileHeld_ = true;
            dueWhileHeld().push_back(this);
        }
        return;
    }
    // Re-arm before the handler: a handler that blocks for seconds (a sound)
    // leaves exactly one tick pending, and one that disables the timer
    // cancels it.
    arm();
    fire();
}

} // namespace lumetick
