// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LargeView.h"

#include "ui/ClockPanel.h"
#include "ui/MainMenus.h"
#include "ui/WindowGeometry.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QWindow>

namespace lumetick {

namespace {
// The clock surface may shrink this far in the large view (pixels).
const QSize kLargeMinimum(160, 90);
// How long after leaving the full screen the window manager's answers are
// answered with the place and size of before.
constexpr int kOwedMs = 2000;
} // namespace

LargeView::LargeView(QMainWindow& window, WindowGeometry& geometry, const MainMenus& menus, ClockPanel& panel)
    : QObject(&window), window_(window), geometry_(geometry), menus_(menus), panel_(panel) {}

bool LargeView::isFullScreen() const { return isOn() && (window_.windowState() & Qt::WindowFullScreen); }

// The first large view of a run: two thirds of the screen's free area each
// way, in its middle.
QRect LargeView::firstLargeFrame() const {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size(free.width() * 2 / 3, free.height() * 2 / 3);
    return QRect(free.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

void LargeView::setOn(bool on) {
    if (on == isOn())
        return;
    if (on) {
        before_ = Home{geometry_.left(),
                       geometry_.top(),
                       geometry_.width(),
                       geometry_.heldHeight(),
                       menus_.file->menuAction()->isVisible(),
                       panel_.minimumSize()};
        menus_.setTopMenusVisible(window_, true);
        panel_.setMinimumSize(kLargeMinimum);
        panel_.setLargeView(true);
        const QRect frame = lastFrame_.isValid() ? lastFrame_ : firstLargeFrame();
        const double dpi = geometry_.dpi();
        geometry_.setWidth(pixelsToTwips(frame.width(), dpi));
        geometry_.setHeight(pixelsToTwips(frame.height(), dpi));
        geometry_.setLeft(pixelsToTwips(frame.left(), dpi));
        geometry_.setTop(pixelsToTwips(frame.top(), dpi));
    } else {
        const bool fullScreen = window_.windowState() & Qt::WindowFullScreen;
        if (fullScreen)
            window_.setWindowState(window_.windowState() & ~Qt::WindowFullScreen);
        else
            lastFrame_ = window_.frameGeometry();
        const Home home = *before_;
        before_.reset();
        panel_.setLargeView(false);
        panel_.setMinimumSize(home.minimum);
        menus_.setTopMenusVisible(window_, home.menus);
        putBack(home);
        // The window system gives a window its frame back, and a window
        // manager its own idea of the place, only after the window has
        // left the full screen: its answers meanwhile are answered with the
        // place and size of before, for a while.
        if (fullScreen) {
            owed_ = home;
            owedUntil_.setRemainingTime(kOwedMs);
            if (QWindow* native = window_.windowHandle())
                native->installEventFilter(this);
        }
    }
    emit changed();
}

// Checked once the window has taken the answer, so that its frame is known.
bool LargeView::eventFilter(QObject* watched, QEvent* e) {
    if (owed_ && watched == window_.windowHandle()
        && (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::WindowStateChange
            || e->type() == QEvent::Expose))
        QMetaObject::invokeMethod(this, &LargeView::putBackOwed, Qt::QueuedConnection);
    return QObject::eventFilter(watched, e);
}

void LargeView::putBackOwed() {
    if (!owed_ || isOn() || owedUntil_.hasExpired()) {
        owed_.reset();
        return;
    }
    if (window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const Home& home = *owed_;
    if (geometry_.left() != home.left || geometry_.top() != home.top || geometry_.width() != home.width
        || geometry_.heldHeight() != home.height)
        putBack(home);
}

void LargeView::putBack(const Home& home) {
    geometry_.setWidth(home.width);
    geometry_.setHeight(home.height);
    geometry_.setLeft(home.left);
    geometry_.setTop(home.top);
    // A window that has just left the full screen may not know its frame
    // again yet, and would place its frame where its client area belongs:
    // the client area goes where the frame the window system has now
    // leaves it.
    const QWindow* native = window_.windowHandle();
    if (native == nullptr || (window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QMargins m = native->frameMargins();
    const double dpi = geometry_.dpi();
    const QRect client(twipsToPixels(home.left, dpi) + m.left(), twipsToPixels(home.top, dpi) + m.top(),
                       window_.width(), window_.height());
    if (window_.geometry().topLeft() != client.topLeft())
        window_.setGeometry(client);
}

void LargeView::setFullScreen(bool on) {
    if (on == isFullScreen())
        return;
    if (on) {
        setOn(true);
        window_.setWindowState((window_.windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        window_.setWindowState(window_.windowState() & ~Qt::WindowFullScreen);
    }
    emit changed();
}

std::optional<double> LargeView::homeTop() const {
    return before_ ? std::optional<double>(before_->top) : std::nullopt;
}

std::optional<double> LargeView::homeLeft() const {
    return before_ ? std::optional<double>(before_->left) : std::nullopt;
}

} // namespace lumetick
