// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ClockSync.h"

#include <sys/timex.h>

namespace lumetick {

namespace {
constexpr qint64 kReadIntervalMs = 60 * 1000;
}

ClockSyncStatus KernelClockSync::read() {
    timex tx{};
    // With modes zero, ntp_adjtime only reads the kernel's state; a failure leaves the status
    // Unknown.
    tx.modes = 0;
    if (ntp_adjtime(&tx) == -1)
        return {};
    // STA_UNSYNC means no time service keeps the clock in step, so the error estimate is dropped.
    if (tx.status & STA_UNSYNC)
        return {ClockSyncStatus::State::NotSynchronised, 0};
    return {ClockSyncStatus::State::Synchronised, static_cast<qint64>(tx.esterror)};
}

QString clockSyncText(const ClockSyncStatus& status) {
    switch (status.state) {
    case ClockSyncStatus::State::Synchronised: {
        const qint64 us = qMax<qint64>(status.estimatedErrorUs, 0);
        // Negative errors count as zero; from 1000 µs up they round to whole ms: 2499 µs gives 2
        // ms, 2500 µs gives 3 ms.
        const QString error = us < 1000 ? QStringLiteral("under 1 ms")
                                        : QStringLiteral("%1 ms").arg((us + 500) / 1000);
        return QStringLiteral("System clock synchronised, estimated error ") + error;
    }
    case ClockSyncStatus::State::NotSynchronised: return QStringLiteral("System clock NOT synchronised");
    case ClockSyncStatus::State::Unknown: break;
    }
    return QStringLiteral("System clock synchronisation unknown");
}

bool clockSyncMarked(const ClockSyncStatus& status) {
    return status.state == ClockSyncStatus::State::NotSynchronised;
}

bool clockSyncReadDue(const QDateTime& lastRead, const QDateTime& now) {
    if (!lastRead.isValid())
        return true;
    const qint64 since = lastRead.msecsTo(now);
    // A negative gap means the clock was set back: last read at 12:00:30 and now 12:00:10 reads
    // again at once.
    return since < 0 || since >= kReadIntervalMs;
}

} // namespace lumetick
