// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

namespace lumetick {

// When the station ID reminder follows the transmitter: a transmission that
// begins while the reminder is stopped starts it; once no transmission has
// been seen for the idle time, a running reminder stops (the contact is
// over). Times are the wall clock's milliseconds.
//
// "No transmission seen" counts from the end of the last transmission, or
// from the reminder's start when it was started by hand and nothing has been
// sent since. It does not count while the source does not answer: a radio
// program that has gone away says nothing about whether the station is on
// the air, and a reminder that keeps reminding is the safe side. A reminder
// stopped by hand during a long transmission starts again only at the next
// one.
class OnAirRule {
public:
    enum class Action { None, StartReminder, StopReminder };

    explicit OnAirRule(qint64 idleMs) : idleMs_(idleMs) {}
    qint64 idleMs() const { return idleMs_; }

    // The source's word on the transmitter, at `nowMs`.
    Action transmitting(bool on, qint64 nowMs, bool reminderRunning);
    // The source answers or stopped answering.
    void answering(bool on, qint64 nowMs);
    // The reminder was started or stopped (by hand, or on this rule's word).
    void reminderChanged(bool running, qint64 nowMs);
    // What is due at `nowMs`.
    Action check(qint64 nowMs, bool reminderRunning);
    // The moment check() would stop the reminder, while one is ahead.
    std::optional<qint64> stopDueMs(bool reminderRunning) const;

    bool isTransmitting() const { return transmitting_; }

private:
    qint64 idleMs_;
    bool transmitting_ = false;
    bool answering_ = false;
    // The start of the quiet spell that the idle time is measured on.
    qint64 quietSinceMs_ = 0;
};

} // namespace lumetick
