// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/OleColor.h"

#include <QColor>
#include <QPalette>

namespace lumetick {

// The colour to paint for an OleColor: an RGB value as it is, a system colour
// through the matching role of the palette (button face, button text, …).
QColor toQColor(OleColor c, const QPalette& palette);
// The OleColor of a plain RGB QColor.
OleColor fromQColor(const QColor& c);

} // namespace lumetick
