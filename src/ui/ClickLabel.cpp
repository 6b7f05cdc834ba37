// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ClickLabel.h"

#include "ui/Colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace lumetick {

void ClickLabel::setForeColor(OleColor c) {
    foreColor_ = c;
    applyColor();
}

void ClickLabel::setBackColor(OleColor c) {
    backColor_ = c;
    applyColor();
}

void ClickLabel::applyColor() {
    const QPalette system;
    const QColor text = textColorOn(foreColor_, toQColor(backColor_, system), system);
    // Setting the palette brings a palette change of its own: only a
    // different colour is set.
    if (palette().resolveMask() & (1 << QPalette::WindowText) && palette().color(QPalette::WindowText) == text)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
}

void ClickLabel::setBorder(bool single) {
    setFrameShape(single ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);
}

void ClickLabel::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    if (focusPolicy() != Qt::NoFocus && !e->isAutoRepeat() && e->modifiers() == Qt::NoModifier
        && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        e->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

// The focus mark shows only when the focus came from the keyboard, so the
// window looks as before to a mouse user.
void ClickLabel::focusInEvent(QFocusEvent* e) {
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
                     || e->reason() == Qt::ShortcutFocusReason;
    QLabel::focusInEvent(e);
    update();
}

void ClickLabel::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    QLabel::focusOutEvent(e);
    update();
}

void ClickLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (!keyboardFocus_ || !hasFocus())
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.backgroundColor = palette().color(QPalette::Window);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, opt);
}

void ClickLabel::changeEvent(QEvent* e) {
    // System colours follow the palette when the desktop theme changes, and
    // the program's own text colours the background they are drawn on.
    // (A window passes the desktop's change on to its controls as a
    // palette change.)
    if (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange)
        applyColor();
    QLabel::changeEvent(e);
}

} // namespace lumetick
