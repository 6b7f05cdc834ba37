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
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace lumetick {

namespace {
// The clock surface may shrink this far in the large view (pixels).
const QSize kLargeMinimum(160, 90);
// How long after leaving the full screen the window manager's answers are
// answered with the place and size of before.
constexpr int kOwedMs = 2000;
// How long after a change of view the window system's reports may still be
// its answers to the program's own requests.
constexpr int kAnswersMs = 2000;
// How long a change of full screen waits for the window manager's answer
// before the next one is made all the same (a window manager that ignores
// the request, or none at all).
constexpr int kAnswerWaitMs = 1000;
} // namespace

LargeView::LargeView(QMainWindow& window, WindowGeometry& geometry, const MainMenus& menus, ClockPanel& panel)
    : QObject(&window), window_(window), geometry_(geometry), menus_(menus), panel_(panel),
      answerWait_(new QTimer(this)) {
    answerWait_->setSingleShot(true);
    connect(answerWait_, &QTimer::timeout, this, &LargeView::answered);
}

void LargeView::setOn(bool on) {
    if (on != isOn())
        want({on, false});
}

void LargeView::setFullScreen(bool on) {
    if (on != isFullScreen())
        want({on || wanted_.on, on});
}

void LargeView::want(View view) {
    wanted_ = view;
    advance();
    emit changed();
}

// Takes the window towards the view asked for, unless a change of full
// screen still waits for its answer: the answer takes it on.
void LargeView::advance() {
    while (!asked_ && shown_ != wanted_)
        step();
}

// One change of view.
void LargeView::step() {
    const bool answersDue = !answersDue_.hasExpired();
    answersDue_.setRemainingTime(kAnswersMs);
    owed_.reset();
    if (QWindow* native = window_.windowHandle())
        native->installEventFilter(this);
    if (!shown_.on) {
        enter(answersDue);
        if (wanted_.full)
            askFullScreen(true);
    } else if (!shown_.full) {
        noteLargeFrame(answersDue);
        if (wanted_.full)
            askFullScreen(true);
        else
            leave();
    } else {
        // The window system gives a window its frame back, and a window
        // manager its own idea of the place, only after the window has
        // left the full screen: its answers meanwhile are answered with
        // the place and size of before, for a while.
        askFullScreen(false);
        if (wanted_.on) {
            putBack(placeOf(largeFrame_));
            limitSize(true);
            owed_ = placeOf(largeFrame_);
        } else {
            leave();
            owed_ = lastHome_;
        }
        owedUntil_.setRemainingTime(kOwedMs);
    }
}

void LargeView::enter(bool answersDue) {
    Home home{{geometry_.left(), geometry_.top(), geometry_.width(), geometry_.heldHeight()},
              menus_.file->menuAction()->isVisible(),
              panel_.minimumSize()};
    // The window manager may not have answered the last return yet: what
    // the window reports then is a frame on its way, not the user's. The
    // height is the program's own (the compact view may have been asked
    // for since).
    if (answersDue && lastHome_) {
        home.place.left = lastHome_->left;
        home.place.top = lastHome_->top;
        home.place.width = lastHome_->width;
    }
    before_ = home;
    menus_.setTopMenusVisible(window_, true);
    panel_.setMinimumSize(kLargeMinimum);
    panel_.setLargeView(true);
    largeFrame_ = fitted(largeFrame_.isValid() ? largeFrame_ : firstLargeFrame());
    limitSize(true);
    putBack(placeOf(largeFrame_));
    shown_.on = true;
}

void LargeView::leave() {
    const Home home = *before_;
    before_.reset();
    lastHome_ = home.place;
    shown_ = View{};
    limitSize(false);
    panel_.setLargeView(false);
    panel_.setMinimumSize(home.minimum);
    menus_.setTopMenusVisible(window_, home.menus);
    putBack(home.place);
}

// The large view's frame as the user has left it, once the window system
// has answered the program's own requests.
void LargeView::noteLargeFrame(bool answersDue) {
    if (!answersDue && !(window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
        largeFrame_ = fitted(window_.frameGeometry());
}

void LargeView::askFullScreen(bool on) {
    shown_.full = on;
    if (on)
        limitSize(false);
    const Qt::WindowStates state = window_.windowState();
    if (bool(state & Qt::WindowFullScreen) == on)
        return;
    asked_ = on;
    answerWait_->start(kAnswerWaitMs);
    window_.setWindowState(on ? (state & ~Qt::WindowMinimized) | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

// The window manager has answered the change of full screen, or has not in
// the time allowed: the next change may be made.
void LargeView::answered() {
    asked_.reset();
    answerWait_->stop();
    advance();
}

// In the large view the window may not be made larger than the screen's
// free area: a window manager that follows the size hints refuses larger
// sizes asked by other programs. The full screen is the screen's size.
void LargeView::limitSize(bool limit) {
    QSize most(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (limit) {
        const QWindow* native = window_.windowHandle();
        const QMargins m = native ? native->frameMargins() : QMargins();
        most = freeArea().size().shrunkBy(m).expandedTo(kLargeMinimum);
    }
    window_.setMaximumSize(most);
}

QRect LargeView::freeArea() const {
    const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A frame no larger than the free area, and within it.
QRect LargeView::fitted(QRect frame) const {
    const QRect free = freeArea();
    frame.setSize(frame.size().boundedTo(free.size()));
    frame.moveLeft(std::clamp(frame.left(), free.left(), free.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), free.top(), free.bottom() + 1 - frame.height()));
    return frame;
}

// The first large view of a run: two thirds of the screen's free area each
// way, in its middle.
QRect LargeView::firstLargeFrame() const {
    const QRect free = freeArea();
    const QSize size(free.width() * 2 / 3, free.height() * 2 / 3);
    return QRect(free.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

LargeView::Place LargeView::placeOf(const QRect& frame) const {
    const double dpi = geometry_.dpi();
    return {pixelsToTwips(frame.left(), dpi), pixelsToTwips(frame.top(), dpi), pixelsToTwips(frame.width(), dpi),
            pixelsToTwips(frame.height(), dpi)};
}

// Checked once the window has taken the answer, so that its frame is known.
bool LargeView::eventFilter(QObject* watched, QEvent* e) {
    QWindow* native = window_.windowHandle();
    if (watched != native)
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::WindowStateChange:
        if (e->spontaneous()) {
            const Qt::WindowStates state = native->windowStates();
            const bool full = state & Qt::WindowFullScreen;
            if (asked_) {
                if (full == *asked_)
                    QMetaObject::invokeMethod(this, &LargeView::answered, Qt::QueuedConnection);
            } else if (shown_.on && !(state & Qt::WindowMinimized) && full != shown_.full) {
                // The window manager ended or made the full screen on its own.
                shown_.full = wanted_.full = full;
                limitSize(!full);
            }
        }
        break;
    case QEvent::Resize:
        if (e->spontaneous() && shown_.on && !shown_.full && !asked_ && !frameFits())
            QMetaObject::invokeMethod(this, &LargeView::fitToFreeArea, Qt::QueuedConnection);
        break;
    default: break;
    }
    if (owed_
        && (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::WindowStateChange
            || e->type() == QEvent::Expose))
        QMetaObject::invokeMethod(this, &LargeView::putBackOwed, Qt::QueuedConnection);
    return QObject::eventFilter(watched, e);
}

bool LargeView::frameFits() const {
    const QSize free = freeArea().size();
    const QSize frame = window_.frameGeometry().size();
    return frame.width() <= free.width() && frame.height() <= free.height();
}

// A window manager that gave the large view more than the screen's free
// area (one that ignores the size hints) is asked for the free area.
void LargeView::fitToFreeArea() {
    if (!shown_.on || shown_.full || asked_ || frameFits()
        || (window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    largeFrame_ = fitted(window_.frameGeometry());
    putBack(placeOf(largeFrame_));
}

void LargeView::putBackOwed() {
    if (!owed_ || shown_.full || asked_ || owedUntil_.hasExpired()) {
        owed_.reset();
        return;
    }
    if (window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const Place& p = *owed_;
    if (geometry_.left() != p.left || geometry_.top() != p.top || geometry_.width() != p.width
        || geometry_.heldHeight() != p.height)
        putBack(p);
}

void LargeView::putBack(const Place& p) {
    geometry_.setWidth(p.width);
    geometry_.setHeight(p.height);
    geometry_.setLeft(p.left);
    geometry_.setTop(p.top);
    // A window that has just left the full screen may not know its frame
    // again yet, and would place its frame where its client area belongs:
    // the client area goes where the frame the window system has now
    // leaves it.
    const QWindow* native = window_.windowHandle();
    if (native == nullptr || (window_.windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QMargins m = native->frameMargins();
    const double dpi = geometry_.dpi();
    const QRect client(twipsToPixels(p.left, dpi) + m.left(), twipsToPixels(p.top, dpi) + m.top(), window_.width(),
                       window_.height());
    if (window_.geometry().topLeft() != client.topLeft())
        window_.setGeometry(client);
}

std::optional<double> LargeView::homeTop() const {
    return before_ ? std::optional<double>(before_->place.top) : std::nullopt;
}

std::optional<double> LargeView::homeLeft() const {
    return before_ ? std::optional<double>(before_->place.left) : std::nullopt;
}

} // namespace lumetick
