#include "platform/QtTimer.h"

#include <QDateTime>

namespace lumetick {

QtTimer::QtTimer(int intervalMs) : interval_(intervalMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimeout(); });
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
    if (on)
        arm();
    else
        timer_.stop();
}

int QtTimer::delayToNextTick(qint64 nowMs, int intervalMs) {
    if (intervalMs <= 0)
        return 1;
    const qint64 next = ((nowMs - kLeadMs) / intervalMs + 1) * intervalMs + kLeadMs;
    return int(std::max<qint64>(1, next - nowMs));
}

void QtTimer::arm() {
    timer_.start(delayToNextTick(QDateTime::currentMSecsSinceEpoch(), interval_));
}

void QtTimer::onTimeout() {
    if (!enabled_)
        return;
    // Re-arm before the handler: a handler that blocks for seconds (a sound)
    // leaves exactly one tick pending, and one that disables the timer
    // cancels it.
    arm();
    fire();
}

} // namespace lumetick
