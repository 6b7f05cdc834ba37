#pragma once

#include <QPixmap>
#include <QWidget>

namespace lumetick {

// The main window's client surface: paints the background colour and the
// background picture (at its own size, from the top-left corner, under the
// controls) and reports a click on any part not covered by a control.
class FormSurface : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setBackground(const QColor& c);
    void setPicture(const QPixmap& p);
    QSize minimumSizeHint() const override { return {0, 0}; }
    QSize sizeHint() const override { return {0, 0}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QColor background_;
    QPixmap picture_;
};

} // namespace lumetick
