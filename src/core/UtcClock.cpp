// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/UtcClock.h"

#include <cmath>

namespace lumetick {

namespace {
constexpr int kSecondsPerDay = 24 * 60 * 60;
}

int zoneShiftSeconds(const ZoneEntry& zone) {
    const int s = int(std::lround(zone.HoursToUtc * 3600)) % kSecondsPerDay;
    return s < 0 ? s + kSecondsPerDay : s;
}

QString utcClockText(const QTime& local, const ZoneEntry& zone) {
    // Whole seconds since midnight: the milliseconds of the reading play no part.
    const int localSeconds = local.isValid() ? local.hour() * 3600 + local.minute() * 60 + local.second() : 0;
    const int utc = (localSeconds + zoneShiftSeconds(zone)) % kSecondsPerDay;
    const int h = utc / 3600;
    const int m = utc / 60 % 60;
    return QString::number(h) + (m < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(m);
}

} // namespace lumetick
