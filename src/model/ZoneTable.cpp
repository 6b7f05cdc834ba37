// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ZoneTable.h"

#include <QLocale>

#include <cmath>

namespace lumetick {

namespace {
constexpr bool indexesMatchPositions() {
    for (int k = 0; k < kZoneCount; ++k)
        if (ZoneTable[k].Index != k)
            return false;
    return true;
}
static_assert(indexesMatchPositions(), "a zone's index is its position in the table");
} // namespace

std::optional<ZoneIndex> selectedZone(const QString& timeZone) {
    const QString t = timeZone.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The C locale: "." is the decimal point whatever the user's locale, and
    // no group separators, so "1,3" is not a number.
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || v != std::floor(v) || v < 0 || v >= kZoneCount)
        return std::nullopt;
    return ZoneIndex(v);
}

} // namespace lumetick
