// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ClockSyncWatch.h"

#include "system/Clock.h"

namespace lumetick {

ClockSyncWatch::ClockSyncWatch(const Clock& clock, ClockSync& sync, QObject* parent)
    : QObject(parent), clock_(clock), sync_(sync) {}

void ClockSyncWatch::refresh() {
    const QDateTime now = clock_.now();
    if (!clockSyncReadDue(lastRead_, now))
        return;
    // The time is kept before reading, so a failed (Unknown) read also waits a minute; statusRead
    // follows every read, changed or not.
    lastRead_ = now;
    status_ = sync_.read();
    emit statusRead(status_);
}

} // namespace lumetick
