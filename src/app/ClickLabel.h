#pragma once

#include "platform/OleColor.h"

#include <QLabel>

namespace lumetick {

// A label that takes its own clicks. A plain QLabel lets a click fall
// through to its parent, which here is the window surface whose click
// toggles the compact view; a click on a clock label must not do that.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    OleColor foreColor() const { return foreColor_; }
    void setForeColor(OleColor c);
    bool hasBorder() const { return frameShape() != QFrame::NoFrame; }
    void setBorder(bool single);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void applyColor();
    OleColor foreColor_ = 0x80000012;
};

} // namespace lumetick
