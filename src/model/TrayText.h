// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace lumetick {

// The tray icon's tooltip. While the station ID reminder runs, the countdown
// of its cycle as the title shows it ("( 7 ) Lumetick"); a count outside the
// cycle's ten minutes (the alarm minute before the next cycle begins, or a
// clock set back before the start) shows the nearest end of the countdown.
// While it is stopped, the UTC clock as the minimized title shows it
// ("9:07 Zulu"), or the program's name before the UTC clock has a text.
QString trayToolTip(bool reminderRunning, qint64 minutesElapsed, const QString& utcText);

} // namespace lumetick
