// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system/ClockSync.h"

#include <QDateTime>
#include <QObject>

namespace lumetick {

class Clock;

// Keeps the system clock's synchronisation state for the UTC clock. The
// kernel is asked at most once a minute however often `refresh` is called
// (each UTC clock update calls it).
class ClockSyncWatch : public QObject {
    Q_OBJECT
public:
    ClockSyncWatch(const Clock& clock, ClockSync& sync, QObject* parent = nullptr);

    const ClockSyncStatus& status() const { return status_; }
    // Reads the state if a minute has passed since the last read.
    void refresh();

signals:
    // After each read.
    void statusRead(const lumetick::ClockSyncStatus& status);

private:
    const Clock& clock_;
    ClockSync& sync_;
    ClockSyncStatus status_;
    QDateTime lastRead_;
};

} // namespace lumetick
