// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Pictures.h"

#include "assets/alarm-clock-128.xpm"
#include "assets/alarm-clock-16.xpm"
#include "assets/alarm-clock-20.xpm"
#include "assets/alarm-clock-24.xpm"
#include "assets/alarm-clock-30.xpm"
#include "assets/alarm-clock-32.xpm"
#include "assets/alarm-clock-40.xpm"
#include "assets/alarm-clock-48.xpm"
#include "assets/alarm-clock-64.xpm"
#include "assets/globe-16.xpm"
#include "assets/globe-24.xpm"
#include "assets/globe-32.xpm"
#include "assets/globe-48.xpm"
#include "assets/globe-64.xpm"
#include "assets/help-bubble-16.xpm"
#include "assets/help-bubble-24.xpm"
#include "assets/help-bubble-32.xpm"
#include "assets/help-bubble-48.xpm"
#include "assets/help-bubble-64.xpm"
#include "assets/stopwatch-16.xpm"
#include "assets/stopwatch-24.xpm"
#include "assets/stopwatch-32.xpm"
#include "assets/stopwatch-48.xpm"
#include "assets/stopwatch-64.xpm"
#include "assets/wall-clock-16.xpm"
#include "assets/wall-clock-24.xpm"
#include "assets/wall-clock-32.xpm"
#include "assets/wall-clock-48.xpm"
#include "assets/wall-clock-64.xpm"

#include <vector>

namespace lumetick {

namespace {

using Xpm = const char* const*;

// Gives the drawings of one picture, smallest first: nine sizes for the alarm clock (16 up to 128)
// and five (16 up to 64) for each of the others.
std::vector<Xpm> drawings(Picture picture) {
    switch (picture) {
    case Picture::AlarmClock:
        return {alarm_clock_16, alarm_clock_20, alarm_clock_24, alarm_clock_30, alarm_clock_32,
                alarm_clock_40, alarm_clock_48, alarm_clock_64, alarm_clock_128};
    case Picture::Stopwatch: return {stopwatch_16, stopwatch_24, stopwatch_32, stopwatch_48, stopwatch_64};
    case Picture::HelpBubble: return {help_bubble_16, help_bubble_24, help_bubble_32, help_bubble_48, help_bubble_64};
    case Picture::WallClock: return {wall_clock_16, wall_clock_24, wall_clock_32, wall_clock_48, wall_clock_64};
    case Picture::Globe: return {globe_16, globe_24, globe_32, globe_48, globe_64};
    }
    // Reached only by a value outside the enumeration, such as one made by a cast; no drawings
    // means pictureIcon gives an empty icon.
    return {};
}

} // namespace

QIcon pictureIcon(Picture picture) {
    QIcon icon;
    // Each drawing goes in as a pixmap of its own pixel size, and a new icon is built on every
    // call.
    for (Xpm xpm : drawings(picture))
        icon.addPixmap(QPixmap(xpm));
    return icon;
}

// For example, the stopwatch at size 16 and ratio 1.5 asks for 24 pixels, which is drawn; at ratio
// 1.25 it asks for 20, which is not, so the 24 is scaled down.
QPixmap picturePixmap(Picture picture, int size, qreal devicePixelRatio) {
    // QIcon hands out the drawing of exactly size × ratio pixels where there
    // is one, and otherwise scales the nearest larger one down smoothly.
    return pictureIcon(picture).pixmap(QSize(size, size), devicePixelRatio);
}

} // namespace lumetick
