// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SyncMark.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lumetick {

// Starts hidden until showStatus finds the clock marked; the translucent background lets only the
// dot paint over whatever lies beneath.
SyncMark::SyncMark(const char* name, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Clock synchronisation"));
    hide();
}

void SyncMark::showStatus(const ClockSyncStatus& status) {
    const bool marked = clockSyncMarked(status);
    // An unmarked clock clears the tooltip, and with it the accessible description set from it.
    setToolTip(marked ? clockSyncText(status) : QString());
    setAccessibleDescription(toolTip());
    setVisible(marked);
    // Raised on each status so the mark stays above the sibling widgets it sits beside.
    raise();
}

void SyncMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // For a 20×12 widget: side 12, rim max(1, 1.5) = 1.5, dot at (4.75, 0.75) sized 10.5, so the
    // pen, centred on the outline, stays inside the square.
    const qreal rim = std::max<qreal>(1.0, side / 8);
    const QRectF dot((width() - side) / 2 + rim / 2, (height() - side) / 2 + rim / 2, side - rim, side - rim);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x00), rim));
    p.setBrush(QColor(0xf0, 0xa0, 0x00));
    p.drawEllipse(dot);
}

// A click on the mark is no click on the window's surface.
void SyncMark::mousePressEvent(QMouseEvent* e) { e->accept(); }
void SyncMark::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

} // namespace lumetick
