// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ZoneTable.h"

#include <QString>
#include <QTime>

namespace lumetick {

// What a zone's updater adds to the local time of day: HoursToUtc modulo
// 24 hours, in seconds from 0 to under 86400 (a zone 1 hour ahead of UTC adds
// 23 hours; the updater never subtracts).
int zoneShiftSeconds(const ZoneEntry& zone);

// The UTC clock text for one reading of the local time of day: the time of
// day of local + shift, as the hour without a leading zero, ":" and the
// minute in two digits ("9:07", "0:45", "23:59"). Seconds are dropped, not
// rounded.
QString utcClockText(const QTime& local, const ZoneEntry& zone);

} // namespace lumetick
