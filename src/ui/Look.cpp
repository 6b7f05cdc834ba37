// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Look.h"

#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lumetick {

// The widget's own screen comes first, then the primary screen; with neither (a null widget and no
// screens) the value is 96, so callers always get a usable number.
double screenDpi(const QWidget* w) {
    const QScreen* sc = w ? w->screen() : nullptr;
    if (!sc)
        sc = QGuiApplication::primaryScreen();
    return sc ? sc->logicalDotsPerInchY() : 96.0;
}

// Each of the four values is converted on its own at the one dpi given; for a top-level window
// setGeometry places the client area, not the frame.
void placeTwips(QWidget* w, int left, int top, int width, int height, double dpi) {
    w->setGeometry(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                   twipsToPixels(height, dpi));
}

namespace {
// Font matching takes the first family of the list that is installed, so the second name serves
// only where the first is missing.
QFont face(const QString& family, const QString& twin, double points, bool bold) {
    QFont f;
    f.setFamilies({family, twin});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
} // namespace

QFont serifFont(double points, bool bold) {
    return face(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), points, bold);
}

QFont sansFont(double points, bool bold) {
    return face(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), points, bold);
}

} // namespace lumetick
