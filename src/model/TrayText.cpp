// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrayText.h"

#include "model/AlarmRules.h"

namespace lumetick {

// With a countdown, asks countdownTitle for cycle minute kIdCycleMinutes minus minutesLeft;
// otherwise gives the UTC text plus " Zulu", or the program's name.
QString trayToolTip(std::optional<int> minutesLeft, const QString& utcText) {
    if (minutesLeft)
        return *countdownTitle(kIdCycleMinutes - *minutesLeft);
    if (utcText.isEmpty())
        return QStringLiteral("Lumetick");
    return utcText + QStringLiteral(" Zulu");
}

} // namespace lumetick
