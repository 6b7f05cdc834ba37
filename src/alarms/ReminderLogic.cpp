#include "alarms/ReminderLogic.h"

namespace lumetick {

namespace {
// Whole minutes from a fixed origin, with the seconds dropped. Wall-clock
// fields are used, not the UTC instant, so the count follows the local
// clock the operator reads.
qint64 minuteNumber(const QDateTime& t) {
    const QDate d = t.date();
    const QTime tm = t.time();
    return d.toJulianDay() * 1440 + tm.hour() * 60 + tm.minute();
}
} // namespace

qint64 minutesElapsed(const QDateTime& start, const QDateTime& now) { return minuteNumber(now) - minuteNumber(start); }

std::optional<QString> countdownTitle(qint64 elapsed) {
    if (elapsed < 0 || elapsed >= kIdCycleMinutes)
        return std::nullopt;
    return QStringLiteral("( %1 ) Lumetick").arg(kIdCycleMinutes - elapsed);
}

} // namespace lumetick
