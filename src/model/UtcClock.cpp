// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/UtcClock.h"

#include <QTimeZone>

#include <cmath>
#include <cstdlib>

namespace lumetick {

namespace {
constexpr int kSecondsPerDay = 24 * 60 * 60;

// "H:MM" of a time of day in whole seconds.
QString hoursAndMinutes(int seconds) {
    const int h = seconds / 3600;
    const int m = seconds / 60 % 60;
    return QString::number(h) + (m < 10 ? QStringLiteral(":0") : QStringLiteral(":")) + QString::number(m);
}
} // namespace

int zoneShiftSeconds(const ZoneEntry& zone) {
    const int s = int(std::lround(zone.HoursToUtc * 3600)) % kSecondsPerDay;
    return s < 0 ? s + kSecondsPerDay : s;
}

QString utcClockText(const QTime& local, const ZoneEntry& zone) {
    // Whole seconds since midnight: the milliseconds of the reading play no part.
    const int localSeconds = local.isValid() ? local.hour() * 3600 + local.minute() * 60 + local.second() : 0;
    return hoursAndMinutes((localSeconds + zoneShiftSeconds(zone)) % kSecondsPerDay);
}

QString utcClockText(const QDateTime& now) {
    const QTime utc = now.toUTC().time();
    return hoursAndMinutes(utc.isValid() ? utc.hour() * 3600 + utc.minute() * 60 + utc.second() : 0);
}

QString systemZoneText(const QDateTime& now) {
    // A reading in local time names the system's zone; a reading made in a
    // given zone (or in UTC) names that.
    QString name;
    if (now.timeSpec() == Qt::TimeZone)
        name = QString::fromUtf8(now.timeZone().id());
    else if (now.timeSpec() == Qt::LocalTime)
        name = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    else
        name = QStringLiteral("UTC");
    const int offset = now.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    QString text = name + QStringLiteral("\nUTC") + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                   + hoursAndMinutes(minutes * 60);
    // Abbreviations that only repeat the offset ("+0545", "UTC") add nothing.
    const QString abbreviation = now.timeZoneAbbreviation();
    if (!abbreviation.isEmpty() && abbreviation.at(0).isLetter() && !abbreviation.startsWith(QLatin1String("UTC"))
        && !abbreviation.startsWith(QLatin1String("GMT")))
        text += QStringLiteral(" (") + abbreviation + QLatin1Char(')');
    return text;
}

} // namespace lumetick
