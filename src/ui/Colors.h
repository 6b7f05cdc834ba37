// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OleColor.h"

#include <QColor>
#include <QPalette>

class QWidget;

namespace lumetick {

// The colour to paint for an OleColor: an RGB value as it is, a system colour
// through the matching role of the palette (button face, button text, …).
QColor toQColor(OleColor c, const QPalette& palette);
// The OleColor of a plain RGB QColor.
OleColor fromQColor(const QColor& c);

// The least contrast for text against its background, as WCAG rates it.
inline constexpr double kTextContrast = 4.5;
// Relative luminance of a colour (sRGB, as WCAG defines it), 0 to 1.
double relativeLuminance(const QColor& c);
// Contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// `text` itself when it reads against `background` (kTextContrast), else
// the shade of the same hue and saturation, lighter or darker, nearest to it
// that does.
QColor readableShade(const QColor& text, const QColor& background);
// The colour to draw text stored as `c` on `background`. The program's own
// colours (the red and blue of the captions, the button-text colour) were
// chosen for a light grey window; on another background they are drawn in a
// shade that reads. A colour the user picked is drawn as picked.
QColor textColorOn(OleColor c, const QColor& background, const QPalette& palette);
// Gives a label (or any widget that draws WindowText on its parent's
// background) the text colour `c`, drawn as textColorOn says against the
// palette's window colour, and again whenever the application's palette
// changes.
void setTextColor(QWidget* w, OleColor c);

} // namespace lumetick
