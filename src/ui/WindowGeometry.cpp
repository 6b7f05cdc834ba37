// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowGeometry.h"

#include "ui/Look.h"
#include "ui/X11Window.h"

#include <QLayout>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace lumetick {

double WindowGeometry::dpi() const { return screenDpi(&window_); }

double WindowGeometry::left() const { return left_.read(window_.frameGeometry().x(), dpi()); }
double WindowGeometry::top() const { return top_.read(window_.frameGeometry().y(), dpi()); }
double WindowGeometry::width() const { return width_.read(window_.frameGeometry().width(), dpi()); }
double WindowGeometry::height() const { return height_.read(window_.frameGeometry().height(), dpi()); }

void WindowGeometry::setLeft(double t) {
    programPlaced();
    const int px = left_.set(t, dpi());
    window_.move(px, window_.frameGeometry().y());
}

void WindowGeometry::setTop(double t) {
    programPlaced();
    const int px = top_.set(t, dpi());
    window_.move(window_.frameGeometry().x(), px);
}

void WindowGeometry::setWidth(double t) {
    programPlaced();
    width_.set(t, dpi());
    applyOuterSize(true, false);
}

void WindowGeometry::setHeight(double t) {
    programPlaced();
    height_.set(t, dpi());
    heightGranted_ = false;
    applyOuterSize(false, true);
}

double WindowGeometry::heldHeight() const {
    if (height_.hasSetValue() && !heightGranted_)
        return height_.setTwips();
    return height();
}

// Only the window system's own report counts. The window's geometry takes
// the size asked for the moment it is asked, until the window system
// answers; read then, a height that a window manager goes on to refuse
// (KWin's thick title bar on the compact view) would count as granted.
void WindowGeometry::windowSystemResized(const QSize& clientSize) {
    if (heightGranted_ || !height_.hasSetValue() || !window_.isVisible())
        return;
    const QMargins m = frameMargins();
    if (clientSize.height() + m.top() + m.bottom() == twipsToPixels(height_.setTwips(), dpi()))
        heightGranted_ = true;
}

namespace {
// How often the pointer is looked at while the first show settles.
constexpr int kDragLookMs = 40;
} // namespace

void WindowGeometry::windowSystemMoved() {
    if (settling_ && !userPlaced_ && window_.isVisible() && x11::pointerButtonDown(window_))
        userPlaced_ = true;
}

QMargins WindowGeometry::frameMargins() const {
    if (const QWindow* w = window_.windowHandle())
        return w->frameMargins();
    return {};
}

// Sets the client size that gives the outer size the program asked for,
// from the frame the window system reports. Until the window is mapped the
// frame is unknown (zero); it is applied again once the frame is known.
void WindowGeometry::applyOuterSize(bool applyWidth, bool applyHeight) {
    // The window keeps its content whole (its minimum size); a menu bar
    // hidden or shown a moment ago must count in that minimum now, not at
    // the next pass of the layout.
    if (QLayout* l = window_.layout())
        l->activate();
    const QMargins m = frameMargins();
    lastMargins_ = m;
    const double d = dpi();
    int w = window_.width();
    int h = window_.height();
    if (applyWidth && width_.hasSetValue())
        w = twipsToPixels(width_.setTwips(), d) - m.left() - m.right();
    if (applyHeight && height_.hasSetValue())
        h = twipsToPixels(height_.setTwips(), d) - m.top() - m.bottom();
    window_.resize(std::max(1, w), std::max(1, h));
}

void WindowGeometry::frameMayHaveChanged() {
    const QMargins m = frameMargins();
    if (m == lastMargins_)
        return;
    // A full-screen window has no frame, and its size is the screen's.
    if (window_.windowState() & Qt::WindowFullScreen) {
        lastMargins_ = m;
        return;
    }
    // Only a size that is still the program's own is re-fitted to the frame;
    // a size the user dragged stays as the user left it.
    const double d = dpi();
    const int oldOuterW = window_.width() + lastMargins_.left() + lastMargins_.right();
    const int oldOuterH = window_.height() + lastMargins_.top() + lastMargins_.bottom();
    const bool ownW = width_.hasSetValue() && oldOuterW == twipsToPixels(width_.setTwips(), d);
    const bool ownH = height_.hasSetValue() && oldOuterH == twipsToPixels(height_.setTwips(), d);
    lastMargins_ = m;
    if (ownW || ownH)
        applyOuterSize(ownW, ownH);
}

// The window manager reports the frame a few milliseconds after the window
// is mapped, without an event to the window, and its answer to the first map
// can undo a size set meanwhile.
void WindowGeometry::settleAfterFirstShow() {
    if (settling_)
        return;
    settling_ = true;
    clientPlaceAtShow_ = window_.geometry().topLeft();
    for (int ms : {15, 60, 250, 600, 1200})
        QTimer::singleShot(ms, &window_, [this] { settle(); });
    // A window manager moves a window that the user drags by its frame
    // without a word to the program until the drag ends: a pointer button
    // held meanwhile is what tells a drag from the window manager's own
    // answers.
    auto* watch = new QTimer(&window_);
    watch->setInterval(kDragLookMs);
    QObject::connect(watch, &QTimer::timeout, &window_, [this, watch, ticks = 0]() mutable {
        windowSystemMoved();
        if (userPlaced_ || ++ticks * kDragLookMs > 1300)
            watch->deleteLater();
    });
    watch->start();
}

void WindowGeometry::settle() {
    lastMargins_ = frameMargins();
    // The user's drag is kept; the window manager has framed the window by
    // the time a user can take hold of it.
    if (userPlaced_)
        return;
    if (window_.windowState() & Qt::WindowFullScreen)
        return;
    const double d = dpi();
    const QRect frame = window_.frameGeometry();
    const bool wrongW = width_.hasSetValue() && frame.width() != twipsToPixels(width_.setTwips(), d);
    const bool wrongH = height_.hasSetValue() && frame.height() != twipsToPixels(height_.setTwips(), d);
    if (wrongW || wrongH)
        applyOuterSize(wrongW, wrongH);
    // A position set before the frame was known placed the client area
    // there instead of the frame; place the frame now, so that a saved
    // position reads back the same at the next start instead of creeping.
    const QPoint at = window_.frameGeometry().topLeft();
    const int x = left_.hasSetValue() ? twipsToPixels(left_.setTwips(), d) : at.x();
    const int y = top_.hasSetValue() ? twipsToPixels(top_.setTwips(), d) : at.y();
    if (QPoint(x, y) != at) {
        window_.move(x, y);
        return;
    }
    // With no position set, the client area goes back to where it stood
    // before the show. A resize carries the window's position along, and
    // a window manager that frames the window at its own corner before
    // moving it to the place asked for (KWin) can have the program read
    // that corner in between and ask for it with the next resize.
    const QMargins m = frameMargins();
    if (!left_.hasSetValue() && !top_.hasSetValue() && !m.isNull()
        && window_.geometry().topLeft() != clientPlaceAtShow_)
        window_.move(clientPlaceAtShow_ - QPoint(m.left(), m.top()));
}

} // namespace lumetick
