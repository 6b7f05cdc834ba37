// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

class QWidget;

namespace lumetick {

// Dots per inch of the screen a window is on, or will open on.
double screenDpi(const QWidget* w);
// Places `w` within its parent: left, top, width and height in twips.
void placeTwips(QWidget* w, int left, int top, int width, int height, double dpi);
// "Times New Roman", or its metric twin where it is not installed.
QFont serifFont(double points, bool bold);
// "MS Sans Serif", or a sans face of the same metrics.
QFont sansFont(double points, bool bold);

} // namespace lumetick
