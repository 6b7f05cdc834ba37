/*
 * Paints the fill colour, then the picture unscaled from the top-left corner, and emits clicked on
 * a left-button release inside the widget; each setter repaints through update.
 */
#include "app/FormSurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumetick {

void FormSurface::setBackground(const QColor& c) {
    background_ = c;
    update();
}

void FormSurface::setPicture(const QPixmap& p) {
    picture_ = p;
    update();
}

void FormSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (!picture_.isNull())
        painter.drawPixmap(0, 0, picture_);
}

// Accepting the press keeps the matching release coming to this widget.
void FormSurface::mousePressEvent(QMouseEvent* e) { e->accept(); }

void FormSurface::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

} // namespace lumetick
