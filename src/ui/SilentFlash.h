// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QRect>
#include <Qt>

class QWidget;

namespace lumetick {

class WindowSystem;

// The silent screen alarm: drives a window through a fixed run of window
// states so that it jumps on the screen and in the taskbar, and ends in the
// state it started from, at the place and size it had. A maximized window is
// left alone. Each state is held for a moment (kStateHoldMs), so that a
// person across the room sees the run, whatever the alarm and the state it
// starts from.
//
// A window manager that does not bring a minimized window back when the
// window is mapped again (mutter keeps the client window mapped while it is
// iconic, so no map request ever reaches it) is asked by the means it
// honours; where none brings the window back, later flashes leave the
// window's state alone and only ask for attention, and standard error says
// why once.
class SilentFlash : public QObject {
    Q_OBJECT
public:
    SilentFlash(QWidget& window, WindowSystem& windows);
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
    // How long each state of the run is held; how long the window manager
    // is given to show the window again after a state that should show it
    // before it is asked by the next means, and with the last means before
    // the program stops minimizing the window.
    static constexpr int kStateHoldMs = 150;
    static constexpr int kShowAnswerMs = 450;
    static constexpr int kGiveUpMs = 2000;
    static constexpr int kPollMs = 25;

    // The ways to bring an iconic window back, in the order they are tried:
    // the map request Qt sends (activation added where the window manager
    // keeps the iconic client mapped), activation asked by the program, and
    // activation asked as a task bar would.
    enum class Means { Map, Activation, PagerActivation };

    void step(Qt::WindowStates state, bool hold = true);
    void bringBack();
    void askWithMeans(Means means);
    bool shownWithin(int ms);
    void shownOrNextMeans();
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
    WindowSystem& windows_;
    Means means_ = Means::Map;
    // No means brought the window back: flashes no longer minimize it.
    bool noWayBack_ = false;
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
