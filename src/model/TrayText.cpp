// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrayText.h"

#include "model/AlarmRules.h"

#include <algorithm>

namespace lumetick {

QString trayToolTip(bool reminderRunning, qint64 minutesElapsed, const QString& utcText) {
    if (reminderRunning)
        return *countdownTitle(std::clamp<qint64>(minutesElapsed, 0, kIdCycleMinutes - 1));
    if (utcText.isEmpty())
        return QStringLiteral("Lumetick");
    return utcText + QStringLiteral(" Zulu");
}

} // namespace lumetick
