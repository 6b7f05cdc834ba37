// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QRect>
#include <Qt>

class QWidget;

namespace lumetick {

// The silent screen alarm: drives a window through a fixed run of window
// states so that it jumps on the screen and in the taskbar, and ends in the
// state it started from, at the place and size it had. A maximized window is
// left alone.
class SilentFlash : public QObject {
    Q_OBJECT
public:
    explicit SilentFlash(QWidget& window);
    void run();
    // The window is going away: no more answers to watch.
    void stop();
    // The program placed or sized the window itself (a view switched, a
    // setting applied): the place noted before the flash is no longer the
    // one to put back.
    void forgetPlace();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void fromNormal();
    void fromMinimized();
    void fromFullScreen();
    void settleEnd(Qt::WindowStates target);
    bool settling() const;
    void checkEnd(bool exposure);
    void askToShow();
    void putBackPlace();
    void answerHeard();

    // How long after a flash, and after each answer of the window manager
    // to its state requests, the window system's answers are checked
    // against the flash's end state; and the bound of that watch, counted
    // from the flash's end.
    static constexpr int kSettleMs = 2000;
    static constexpr int kSettleCapMs = 10000;

    QWidget& window_;
    Qt::WindowStates end_ = Qt::WindowNoState;
    // The window's normal place and size (its client area) before the
    // flash; put back once it is shown normal again.
    QRect place_;
    bool placePending_ = false;
    bool placeArmed_ = false;
    QDeadlineTimer placeUntil_;
    QDeadlineTimer settleUntil_;
    QDeadlineTimer settleCap_;
    bool watching_ = false;
    bool stopped_ = false;
};

} // namespace lumetick
