// The silent screen alarm: the main window driven through a fixed run of
// window states so that it jumps on the screen and in the taskbar.
#include "app/Form1.h"

#include <QAction>
#include <QWindow>

namespace lumetick {

void Form1::ShowSilentAlarm() {
    if (!mnuItemSilent->isChecked())
        return;
    const Qt::WindowStates st = windowState();
    if (st & Qt::WindowMaximized)
        return;
    // The flash's own changes are no answers to watch.
    flashSettleUntil_.setRemainingTime(0);
    if (st & Qt::WindowMinimized)
        FlashFromMinimized();
    else
        FlashFromNormal();
}

// Each state change runs the title rule inside the change (changeEvent), so
// the title follows the states: TitleText while normal or maximized, the UTC
// clock and " Zulu" while minimized. The window system may refuse the focus
// (another application in front, a modal dialog open); nothing here depends
// on it having moved.
void Form1::FlashFromNormal() {
    for (int round = 0; round < 3; ++round) {
        activateWindow();
        setWindowState(Qt::WindowMinimized);
        setWindowState(Qt::WindowMaximized);
        setWindowState(Qt::WindowNoState);
    }
    setWindowState(Qt::WindowMinimized);
    setWindowState(Qt::WindowNoState);
    repaint();
    SettleFlashEnd(Qt::WindowNoState);
}

void Form1::FlashFromMinimized() {
    for (int round = 0; round < 3; ++round) {
        activateWindow();
        setWindowState(Qt::WindowMaximized);
        setWindowState(Qt::WindowNoState);
        setWindowState(Qt::WindowMinimized);
    }
    setWindowState(Qt::WindowNoState);
    setWindowState(Qt::WindowMinimized);
    repaint();
    SettleFlashEnd(Qt::WindowMinimized);
}

// A window manager carries out the state requests after the flash has
// returned, and may take them in another order than they were made (an
// iconify request reaches it after a map request that the server already
// took as done), so the window can end in a state the flash did not leave it
// in; under load its answers come late. For a while after the flash, every
// answer of the window system is checked against the end state, and a wrong
// one is answered with the end state again, until the window manager has
// spoken its last. The watch ends after a bound, so that a window manager
// that never answers costs nothing.
void Form1::SettleFlashEnd(Qt::WindowStates target) {
    flashEnd_ = target;
    flashSettleUntil_.setRemainingTime(kFlashSettleMs);
    if (QWindow* w = windowHandle(); w && !watchingWindow_) {
        // Exposure is how the window manager's iconify shows even when the
        // window system reports no change of state: the window is unmapped.
        w->installEventFilter(this);
        watchingWindow_ = true;
    }
}

bool Form1::flashSettling() const { return !flashSettleUntil_.hasExpired(); }

// Runs after each answer of the window system while the flash settles: a
// change of state, or (`exposure`) the window being mapped or unmapped.
void Form1::CheckFlashEnd(bool exposure) {
    if (!flashSettling() || ended_ || !isVisible())
        return;
    const Qt::WindowStates now = windowState() & ~Qt::WindowActive;
    if (now != flashEnd_) {
        setWindowState(flashEnd_);
        return;
    }
    // The window system can leave a window iconified while still reporting
    // the state it was last asked for; its unmapping tells it. Going through
    // the minimized state lets the request to show it again reach the window
    // manager.
    const QWindow* w = windowHandle();
    if (exposure && flashEnd_ == Qt::WindowNoState && w && !w->isExposed()) {
        setWindowState(Qt::WindowMinimized);
        setWindowState(Qt::WindowNoState);
    }
}

bool Form1::eventFilter(QObject* o, QEvent* e) {
    // Checked once the event has been handled, so that the window's state
    // and exposure are up to date.
    if (o == windowHandle() && flashSettling()) {
        if (e->type() == QEvent::Expose)
            QMetaObject::invokeMethod(this, [this] { CheckFlashEnd(true); }, Qt::QueuedConnection);
        else if (e->type() == QEvent::WindowStateChange)
            QMetaObject::invokeMethod(this, [this] { CheckFlashEnd(false); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(o, e);
}

void Form1::tmrSilentTick() {
    ShowSilentAlarm();
    tmrSilent->setEnabled(false);
}

} // namespace lumetick
