// SPDX-License-Identifier: GPL-3.0-or-later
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

} // namespace lumetick
