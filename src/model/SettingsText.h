// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OleColor.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace lumetick {

// Text conversions of the settings store.

// The number at the start of a text: blanks before it are skipped, "." is
// the decimal point, a leading sign and an exponent are allowed. A text that
// does not begin with a number has the value 0.
double numericValue(const QString& text);

// The nearest signed 32-bit integer (halves to even), or nothing when the
// value lies outside the signed 32-bit range.
std::optional<std::int32_t> toInt32(double v);

// The colour a stored text names, or nothing when it is out of range or not
// a valid colour (top byte neither 0x00 nor 0x80 with a system index).
std::optional<OleColor> colorOfText(const QString& text);
// A colour as the decimal text of its value read as a signed 32-bit integer.
QString colorText(OleColor c);

// A tick mark from its text: "True"/"False" in any case, or a number that
// ticks unless it is 0. Nothing for any other text.
std::optional<bool> booleanOfText(const QString& text);
// "True" or "False".
QString tickText(bool ticked);

// A position in twips as text: a whole number as digits alone.
QString positionText(double twips);

// The limits of a stored position, in twips. A value beyond them (or below
// 0) goes to 0 on its own axis.
constexpr double kMaxTopTwips = 10080;
constexpr double kMaxLeftTwips = 11325;
constexpr double clampPosition(double v, double limit) {
    if (v < 0)
        v = 0;
    if (v > limit)
        v = 0;
    return v;
}

} // namespace lumetick
