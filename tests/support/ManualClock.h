// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/Clock.h"

namespace lumetick {

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start) : now_(std::move(start)) {}
    QDateTime now() const override { return now_; }
    // Setting the clock is a jump (as a user or a time service sets a real
    // one), counted; advancing it is time passing.
    void set(const QDateTime& t) {
        now_ = t;
        ++jumps_;
    }
    int jumps() const { return jumps_; }
    void advance(qint64 ms) { now_ = now_.addMSecs(ms); }

private:
    QDateTime now_;
    int jumps_ = 0;
};

} // namespace lumetick
