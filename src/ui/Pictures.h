// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's pictures (drawn by scripts/draw-icons.py into assets/), each
// at every size the program shows it and at one and a half and two times that
// size, so that a scaled screen gets a drawing of its own resolution instead
// of an enlarged small bitmap.

#include <QIcon>
#include <QPixmap>

namespace lumetick {

enum class Picture { AlarmClock, Stopwatch, HelpBubble, WallClock, Globe };

// Every drawn size of the picture, as a window icon: the window system picks
// the drawing nearest to the size it needs.
QIcon pictureIcon(Picture picture);

// The picture `size` logical pixels square for a screen of the given device
// pixel ratio: the drawing of size × ratio pixels, marked with that ratio, so
// that it covers `size` logical pixels sharply.
QPixmap picturePixmap(Picture picture, int size, qreal devicePixelRatio);

} // namespace lumetick
