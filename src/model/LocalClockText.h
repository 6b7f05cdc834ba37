// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace lumetick {

// The locale's long time format without its time-zone field: the only
// format with seconds in every locale, keeping the AM/PM marker where the
// locale uses one.
QString localTimeFormat(const QLocale& locale);
// The local clock text of a time of day.
QString localClockText(const QTime& t, const QLocale& locale = QLocale());

} // namespace lumetick
