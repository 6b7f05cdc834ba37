// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Colors.h"

namespace lumetick {

namespace {
// System colour indexes and the palette roles that stand for them.
QPalette::ColorRole roleFor(int index) {
    switch (index) {
    case 0: return QPalette::Base;            // scroll bar
    case 1: return QPalette::Window;          // desktop
    case 2: return QPalette::Highlight;       // active caption
    case 3: return QPalette::Window;          // inactive caption
    case 4: return QPalette::Window;          // menu
    case 5: return QPalette::Base;            // window
    case 6: return QPalette::Shadow;          // window frame
    case 7: return QPalette::WindowText;      // menu text
    case 8: return QPalette::Text;            // window text
    case 9: return QPalette::HighlightedText; // caption text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Dark;            // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;      // button text
    case 20: return QPalette::Light;           // button highlight
    case 21: return QPalette::Shadow;          // 3-D dark shadow
    case 22: return QPalette::Midlight;        // 3-D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}
} // namespace

QColor toQColor(OleColor c, const QPalette& palette) {
    if (isSystemColor(c))
        return palette.color(QPalette::Active, roleFor(systemColorIndex(c)));
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

OleColor fromQColor(const QColor& c) { return rgbColor(c.red(), c.green(), c.blue()); }

} // namespace lumetick
