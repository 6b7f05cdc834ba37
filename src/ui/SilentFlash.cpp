// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SilentFlash.h"

#include "ui/WindowSystem.h"
#include "ui/X11Window.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>

namespace lumetick {

SilentFlash::SilentFlash(QWidget& window, WindowSystem& windows)
    : QObject(&window), window_(window), windows_(windows) {}

void SilentFlash::run() {
    // A Wayland client cannot bring itself back once minimized: the window
    // would be gone for good. There it only asks for attention, beside the
    // alarm's notification: where the compositor offers xdg_activation_v1
    // (mutter, KWin), an activation request is how a Wayland window asks
    // for it (Qt's activation asks for a token and hands it back; a
    // compositor that will not give the focus marks the window as wanting
    // attention).
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QApplication::alert(&window_);
        window_.activateWindow();
        return;
    }
    const Qt::WindowStates st = window_.windowState();
    if (st & Qt::WindowMaximized)
        return;
    // The window manager cannot bring the window back from the task bar:
    // the window keeps its state, and its attention request (made for
    // every alarm, beside the notification) is the flash.
    if (noWayBack_) {
        QApplication::alert(&window_);
        return;
    }
    // The flash's own changes are no answers to watch.
    settleUntil_.setRemainingTime(0);
    // A full-screen window flashes between the taskbar and the full screen,
    // and the window manager keeps its place.
    if (st & Qt::WindowFullScreen) {
        fromFullScreen();
        return;
    }
    // A window manager may restore a window across the whole screen, near
    // its edge, or keep a maximize it refused: the place and size before the
    // flash are what the window comes back to. A minimized window keeps the
    // normal place it had; a flash that comes while one is still owed keeps
    // the place it owes.
    if (placeArmed_ && placeUntil_.hasExpired())
        placePending_ = false;
    if (!placePending_)
        place_ = window_.geometry();
    placePending_ = true;
    placeArmed_ = false;
    if (st & Qt::WindowMinimized)
        fromMinimized();
    else
        fromNormal();
}

void SilentFlash::forgetPlace() {
    placePending_ = false;
    placeArmed_ = false;
}

void SilentFlash::stop() {
    stopped_ = true;
    placePending_ = false;
    placeArmed_ = false;
    settleUntil_.setRemainingTime(0);
}

// Puts the place and size from before the flash back while the window
// manager's answers come in: from the moment the window is first shown
// normal after the flash (at its end, or when the user brings back a window
// that ended minimized) for as long as the flash's own answers are watched.
void SilentFlash::putBackPlace() {
    if (!placePending_ || stopped_)
        return;
    const QWindow* w = window_.windowHandle();
    const bool shownNormal = !(window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) && w
                             && w->isExposed();
    if (!placeArmed_) {
        if (!shownNormal)
            return;
        placeArmed_ = true;
        placeUntil_.setRemainingTime(kSettleMs);
    }
    if (placeUntil_.hasExpired()) {
        placePending_ = false;
        placeArmed_ = false;
        return;
    }
    if (!shownNormal)
        return;
    // The client area's own place: the window manager puts it there as
    // asked (static gravity), where a corner of the frame would have to go
    // through Qt's reckoning of the frame.
    if (window_.geometry() != place_)
        window_.setGeometry(place_);
}

// One state of the run, held for a moment (the last one is the end state).
// The state change runs the window's title rule inside it, so the title
// follows the states. Nothing else is handled meanwhile: the window manager's answers wait until the run
// has ended, and are then checked against its end state (settleEnd).
void SilentFlash::step(Qt::WindowStates state, bool hold) {
    if (noWayBack_)
        return;
    const bool leavesMinimized = (window_.windowState() & Qt::WindowMinimized) && !(state & Qt::WindowMinimized);
    window_.setWindowState(state);
    if (leavesMinimized)
        bringBack();
    if (hold)
        windows_.hold(kStateHoldMs);
    if (leavesMinimized && hold)
        shownOrNextMeans();
}

// Qt has sent the map request that brings an iconic window back. A window
// manager that keeps the iconic client mapped never hears it: it is asked
// to activate the window instead. Once a run has shown that the window
// manager needs another means, that one is used.
void SilentFlash::bringBack() {
    if (means_ == Means::Map) {
        if (x11::wmState(window_) == x11::WmState::Iconic && x11::clientMapped(window_))
            x11::requestActivation(window_, x11::ActivationSource::Application);
        return;
    }
    askWithMeans(means_);
}

void SilentFlash::askWithMeans(Means means) {
    switch (means) {
    case Means::Map: {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 != nullptr && x11->connection() != nullptr) {
            xcb_map_window(x11->connection(), static_cast<xcb_window_t>(window_.winId()));
            xcb_flush(x11->connection());
        }
        break;
    }
    case Means::Activation: x11::requestActivation(window_, x11::ActivationSource::Application); break;
    case Means::PagerActivation: x11::requestActivation(window_, x11::ActivationSource::Pager); break;
    }
}

// Whether the window manager shows the window (it is no longer iconic)
// within `ms`, looked at on the server itself.
bool SilentFlash::shownWithin(int ms) {
    for (int waited = 0;; waited += kPollMs) {
        if (x11::wmState(window_) != x11::WmState::Iconic)
            return true;
        if (waited >= ms)
            return false;
        windows_.hold(kPollMs);
    }
}

// After a state that leaves the minimized one, on X11: a window manager
// that keeps the window iconic is asked by the next means, and the means
// that worked is used from then on; where none works, the rest of the run
// and later flashes no longer minimize the window. A window manager that
// has not yet carried out the iconify (busy, or paused) shows no iconic
// window and is not judged here: the watch on its later answers
// (settleEnd) takes those. One that is merely slow to carry out the way
// back is given kGiveUpMs with the last means before it is judged.
void SilentFlash::shownOrNextMeans() {
    if (x11::wmState(window_) == x11::WmState::Unknown || shownWithin(kShowAnswerMs))
        return;
    for (Means next : {Means::Activation, Means::PagerActivation}) {
        if (next <= means_)
            continue;
        askWithMeans(next);
        if (shownWithin(next == Means::PagerActivation ? kGiveUpMs : kShowAnswerMs)) {
            means_ = next;
            return;
        }
    }
    noWayBack_ = true;
    std::fprintf(stderr, "lumetick: the window manager does not bring the window back from the task bar when "
                         "asked; the silent alarm no longer minimizes it, and asks for attention instead\n");
}

// The focus may be refused (another application in front, a modal dialog
// open); nothing here depends on it having moved.
void SilentFlash::fromNormal() {
    for (int round = 0; round < 3; ++round) {
        window_.activateWindow();
        step(Qt::WindowMinimized);
        step(Qt::WindowMaximized);
        step(Qt::WindowNoState);
    }
    step(Qt::WindowMinimized);
    step(Qt::WindowNoState, false);
    if (!noWayBack_)
        shownOrNextMeans();
    window_.repaint();
    settleEnd(Qt::WindowNoState);
}

void SilentFlash::fromFullScreen() {
    for (int round = 0; round < 4; ++round) {
        window_.activateWindow();
        step(Qt::WindowMinimized);
        step(Qt::WindowFullScreen, round < 3);
    }
    window_.repaint();
    settleEnd(Qt::WindowFullScreen);
}

void SilentFlash::fromMinimized() {
    for (int round = 0; round < 3; ++round) {
        window_.activateWindow();
        step(Qt::WindowMaximized);
        step(Qt::WindowNoState);
        step(Qt::WindowMinimized);
    }
    step(Qt::WindowNoState);
    // A window that no means brought back is minimized still.
    if (noWayBack_)
        window_.setWindowState(Qt::WindowMinimized);
    step(Qt::WindowMinimized, false);
    window_.repaint();
    settleEnd(Qt::WindowMinimized);
}

// A window manager carries out the state requests after the flash has
// returned, and may take them in another order than they were made (an
// iconify request reaches it after a map request that the server already
// took as done), so the window can end in a state the flash did not leave it
// in; under load its answers come late. For a while after the flash, every
// answer of the window system is checked against the end state, and a wrong
// one is answered with the end state again, until the window manager has
// spoken its last. A busy window manager works through the flash's requests
// for seconds (its last iconify seen 2.3 s after the flash), so each of its
// answers keeps the watch open for another while. The watch ends after a
// bound, so that a window manager that never answers, or never stops
// answering, costs nothing.
void SilentFlash::settleEnd(Qt::WindowStates target) {
    end_ = target;
    settleUntil_.setRemainingTime(kSettleMs);
    settleCap_.setRemainingTime(kSettleCapMs);
    if (QWindow* w = window_.windowHandle(); w && !watching_) {
        // Exposure is how the window manager's iconify shows even when the
        // window system reports no change of state: the window is unmapped.
        w->installEventFilter(this);
        watching_ = true;
    }
}

bool SilentFlash::settling() const { return !stopped_ && !settleUntil_.hasExpired(); }

// An answer of the window manager to the flash's state requests (a change of
// state, a map or unmap) while the watch is open: its later answers may
// still come, and so may its moves of the window after it is shown again.
void SilentFlash::answerHeard() {
    if (!settling())
        return;
    const qint64 more = std::min<qint64>(kSettleMs, settleCap_.remainingTime());
    if (more > settleUntil_.remainingTime())
        settleUntil_.setRemainingTime(more);
    if (placeArmed_ && more > placeUntil_.remainingTime())
        placeUntil_.setRemainingTime(more);
}

// Runs after each answer of the window system while the flash settles: a
// change of state, or (`exposure`) the window being mapped or unmapped.
void SilentFlash::checkEnd(bool exposure) {
    if (!window_.isVisible())
        return;
    // The window is shown normal after a flash (its end, or the user
    // restoring a window that ended minimized): back to its place.
    putBackPlace();
    if (!settling())
        return;
    const Qt::WindowStates now = window_.windowState() & ~Qt::WindowActive;
    if (now != end_) {
        window_.setWindowState(end_);
        if ((now & Qt::WindowMinimized) && !(end_ & Qt::WindowMinimized))
            bringBack();
        return;
    }
    // The window system can leave a window iconified while still reporting
    // the state it was last asked for; its unmapping tells it.
    const QWindow* w = window_.windowHandle();
    if (exposure && !(end_ & Qt::WindowMinimized) && w && !w->isExposed())
        askToShow();
}

// Asks the window manager to show an iconified window again. On X11 that is
// a map request of the window (the ICCCM's way from the iconic state to the
// normal one), which is harmless when the window is shown already: the
// window manager's unmapping may be one step of a flash it is still working
// through, and a request to minimize first would be one more iconify for it
// to carry out, unmapping the window again and asking for the next round.
// Elsewhere the window goes through the minimized state, so that the request
// to show it reaches the window system.
void SilentFlash::askToShow() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        askWithMeans(Means::Map);
        bringBack();
        return;
    }
    window_.setWindowState(Qt::WindowMinimized);
    window_.setWindowState(end_);
}

bool SilentFlash::eventFilter(QObject* o, QEvent* e) {
    // Checked once the event has been handled, so that the window's state
    // and exposure are up to date.
    if (o == window_.windowHandle() && (settling() || placePending_)) {
        // Moves and resizes are no answers to the state requests: a user
        // dragging the window must not keep the watch open.
        if (e->type() == QEvent::Expose || e->type() == QEvent::WindowStateChange)
            answerHeard();
        if (e->type() == QEvent::Expose)
            QMetaObject::invokeMethod(
                this, [this] { checkEnd(true); }, Qt::QueuedConnection);
        else if (e->type() == QEvent::WindowStateChange || e->type() == QEvent::Move
                 || e->type() == QEvent::Resize)
            QMetaObject::invokeMethod(
                this, [this] { checkEnd(false); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(o, e);
}

} // namespace lumetick
