// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ZoneTable.h"

#include <QDateTime>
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

// The UTC clock text of one reading of the clock, taken from the reading's
// own UTC time: right in any zone the system knows, in and out of daylight
// saving and at offsets the zone table lacks. Same form as above.
QString utcClockText(const QDateTime& now);

// The zone a reading of the clock is in, for the zone dialog: its name on
// the first line ("Europe/Berlin"), its offset from UTC at that moment and,
// where the zone has one, its abbreviation on the second ("UTC+1:00 (CET)",
// "UTC+5:30 (IST)", "UTC-3:00").
QString systemZoneText(const QDateTime& now);

} // namespace lumetick
