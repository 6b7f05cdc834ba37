// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/QtTimer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

namespace lumetick {

namespace {
// Every QtTimer that exists, in the order they were made.
std::vector<QtTimer*>& liveTimers() {
    static std::vector<QtTimer*> timers;
    return timers;
}

qint64 wallMs() { return QDateTime::currentMSecsSinceEpoch(); }
qint64 monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

#ifdef Q_OS_LINUX
// Tells at once when the wall clock is set: a timerfd on the real-time clock
// armed far ahead with TFD_TIMER_CANCEL_ON_SET becomes readable (its read
// fails with ECANCELED) whenever the clock is changed discontinuously.
class ClockSetWatch {
public:
    ClockSetWatch() {
        fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ < 0 || !arm()) {
            close();
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onActivated(); });
    }
    ~ClockSetWatch() {
        notifier_.reset();
        close();
    }
    ClockSetWatch(const ClockSetWatch&) = delete;
    ClockSetWatch& operator=(const ClockSetWatch&) = delete;

private:
    bool arm() {
        itimerspec spec{};
        // About a century ahead: it never expires, only the clock's changes
        // wake it.
        spec.it_value.tv_sec = std::time(nullptr) + 100LL * 365 * 24 * 3600;
        return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
    }
    void onActivated() {
        quint64 expirations = 0;
        const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
        if (n < 0 && errno == EAGAIN)
            return;
        // Cancelled by a change of the clock (or, in a century, expired):
        // either way it must be armed again to go on watching.
        if (!arm()) {
            notifier_->setEnabled(false);
            return;
        }
        QtTimer::rearmAll();
    }
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

std::unique_ptr<ClockSetWatch>& clockSetWatch() {
    static std::unique_ptr<ClockSetWatch> watch;
    return watch;
}
#endif

void timerMade(QtTimer* t) {
    liveTimers().push_back(t);
#ifdef Q_OS_LINUX
    if (!clockSetWatch() && QCoreApplication::instance() != nullptr)
        clockSetWatch() = std::make_unique<ClockSetWatch>();
#endif
}

void timerGone(QtTimer* t) {
    auto& live = liveTimers();
    live.erase(std::remove(live.begin(), live.end(), t), live.end());
#ifdef Q_OS_LINUX
    if (live.empty())
        clockSetWatch().reset();
#endif
}
} // namespace

QtTimer::QtTimer(int intervalMs) : interval_(intervalMs) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimeout(); });
    timerMade(this);
}

QtTimer::~QtTimer() {
    *alive_ = false;
    timerGone(this);
}

void QtTimer::setHeld(bool held) {
    if (held == held_)
        return;
    held_ = held;
    if (held || !dueWhileHeld_)
        return;
    // The tick that fell due fires once, from the event loop, after
    // whatever ended the hold has returned to it.
    dueWhileHeld_ = false;
    if (enabled_)
        timer_.start(0);
}

void QtTimer::setEnabled(bool on) {
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on) {
        arm();
    } else {
        timer_.stop();
        dueWhileHeld_ = false;
    }
}

void QtTimer::wakeHintChanged() { rearmIfPending(); }

int QtTimer::delayToNextTick(qint64 nowMs, int intervalMs) { return delayToTick(nowMs, intervalMs, nowMs); }

int QtTimer::delayToTick(qint64 nowMs, int intervalMs, qint64 hintMs) {
    if (intervalMs <= 0)
        return 1;
    // The first grid point after now, or the first at or after the hint if
    // that is later.
    const qint64 from = std::clamp(hintMs - 1, nowMs, nowMs + kMaxSleepMs);
    const qint64 next = ((from - kLeadMs) / intervalMs + 1) * intervalMs + kLeadMs;
    return int(std::max<qint64>(1, next - nowMs));
}

void QtTimer::arm() {
    const qint64 now = wallMs();
    armedOffsetMs_ = now - monotonicMs();
    timer_.start(delayToTick(now, interval_, wakeHintAt(now)));
}

// A shot still ahead is armed again; one that already fell due (it waits in
// the event loop, or is held) fires as it is.
void QtTimer::rearmIfPending() {
    if (!enabled_ || dueWhileHeld_ || !timer_.isActive() || timer_.remainingTime() <= 0)
        return;
    arm();
}

void QtTimer::rearmAll() {
    for (QtTimer* t : liveTimers())
        t->rearmIfPending();
}

void QtTimer::rearmAfterClockJump(const QtTimer* except) {
    const qint64 offset = wallMs() - monotonicMs();
    for (QtTimer* t : liveTimers())
        if (t != except && std::abs(offset - t->armedOffsetMs_) > kClockJumpMs)
            t->rearmIfPending();
}

void QtTimer::onTimeout() {
    if (!enabled_)
        return;
    if (held_) {
        dueWhileHeld_ = true;
        return;
    }
    // Any wake is the moment to notice that the wall clock was set.
    rearmAfterClockJump(this);
    // Re-arm before the handler: a handler that blocks for a while (the
    // silent alarm's flash) leaves exactly one tick pending, and one that
    // disables the timer cancels it.
    arm();
    const std::weak_ptr<bool> alive = alive_;
    fire();
    // The handler may have changed what the hint answers; ask again unless
    // the next tick already fell due meanwhile.
    if (const auto still = alive.lock(); still && *still && hasWakeHint())
        rearmIfPending();
}

} // namespace lumetick
