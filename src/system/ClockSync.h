// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace lumetick {

// What the kernel says of the system clock's synchronisation: whether a time
// service keeps it in step, and its estimate of the clock's error.
struct ClockSyncStatus {
    enum class State { Unknown, Synchronised, NotSynchronised };
    State state = State::Unknown;
    // The kernel's estimated error, in microseconds (meaningful when synchronised).
    qint64 estimatedErrorUs = 0;
    bool operator==(const ClockSyncStatus&) const = default;
};

// The machine's clock discipline, read without privileges. Replaced by a
// stand-in in tests.
class ClockSync {
public:
    virtual ~ClockSync() = default;
    virtual ClockSyncStatus read() = 0;
};

// The kernel's state through ntp_adjtime with no modes set (a read only,
// allowed to every user).
class KernelClockSync final : public ClockSync {
public:
    ClockSyncStatus read() override;
};

// The operator's text for a status: "System clock synchronised, estimated
// error 2 ms", "System clock NOT synchronised".
QString clockSyncText(const ClockSyncStatus& status);

// Whether the UTC caption carries the mark of a clock out of step.
bool clockSyncMarked(const ClockSyncStatus& status);

// Whether the state is to be read again at `now`, having last been read at
// `lastRead` (null: never). At most once a minute; a clock set back reads
// again at once.
bool clockSyncReadDue(const QDateTime& lastRead, const QDateTime& now);

} // namespace lumetick
