/*
 * Stores the label's text colour as an OleColor and writes it into the palette's WindowText role,
 * rewriting it on an application palette change when it is a system colour; mouse presses and
 * releases are accepted here so they do not reach the parent.
 */
#include "app/ClickLabel.h"

#include "platform/Colors.h"

#include <QMouseEvent>

namespace lumetick {

void ClickLabel::setForeColor(OleColor c) {
    foreColor_ = c;
    applyColor();
}

void ClickLabel::applyColor() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, toQColor(foreColor_, QPalette()));
    setPalette(pal);
}

void ClickLabel::setBorder(bool single) {
    setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);
}

// Accepting the press is also what routes the release to this label.
void ClickLabel::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // A release off the label, or with another button, emits nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void ClickLabel::changeEvent(QEvent* e) {
    // System colours follow the palette when the desktop theme changes.
    if (e->type() == QEvent::ApplicationPaletteChange && isSystemColor(foreColor_))
        applyColor();
    QLabel::changeEvent(e);
}

} // namespace lumetick
