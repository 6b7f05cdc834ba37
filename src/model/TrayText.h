// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace lumetick {

// The tray icon's tooltip. While the station ID reminder runs (`minutesLeft`
// holds its countdown, 10 to 1), the countdown as the title shows it
// ("( 7 ) Lumetick"). While it is stopped, the UTC clock as the minimized
// title shows it ("9:07 Zulu"), or the program's name before the UTC clock
// has a text.
QString trayToolTip(std::optional<int> minutesLeft, const QString& utcText);

} // namespace lumetick
