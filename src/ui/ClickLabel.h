// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OleColor.h"

#include <QLabel>

namespace lumetick {

// A label that takes its own clicks. A plain QLabel lets a click fall
// through to its parent, which here is the window surface whose click
// toggles the compact view; a click on a clock label must not do that.
// A label given a focus policy can be pressed from the keyboard as well:
// Space or Enter while it has the focus acts as a click.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    OleColor foreColor() const { return foreColor_; }
    void setForeColor(OleColor c);
    // The colour the label's text is drawn on: the program's own text colours
    // are drawn in a shade that reads against it.
    void setBackColor(OleColor c);
    bool hasBorder() const { return frameShape() != QFrame::NoFrame; }
    void setBorder(bool single);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void applyColor();
    OleColor foreColor_ = 0x80000012;
    OleColor backColor_ = 0x8000000F;
    bool keyboardFocus_ = false;
};

} // namespace lumetick
