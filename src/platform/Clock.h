#pragma once

#include <QDateTime>

namespace lumetick {

// The local date and time as the program reads it. Every handler reads the
// time through a Clock so that tests can run the program on a manual clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time, with milliseconds; callers take whole seconds.
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start) : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& t) { now_ = t; }
    void advance(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_;
};

} // namespace lumetick
