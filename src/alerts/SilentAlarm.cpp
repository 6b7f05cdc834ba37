// The silent screen alarm: the main window driven through a fixed run of
// window states so that it jumps on the screen and in the taskbar.
#include "app/Form1.h"

#include <QAction>
#include <QTimer>

namespace lumetick {

void Form1::ShowSilentAlarm() {
    if (!mnuItemSilent->isChecked())
        return;
    const Qt::WindowStates st = windowState();
    if (st & Qt::WindowMaximized)
        return;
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
// in. Shortly after, once the window manager has spoken, put the end state
// back if it differs.
void Form1::SettleFlashEnd(Qt::WindowStates target) {
    flashEnd_ = target;
    ++flashGeneration_;
    const int generation = flashGeneration_;
    for (int ms : {300, 1000})
        QTimer::singleShot(ms, this, [this, generation] {
            if (generation == flashGeneration_ && windowState() != flashEnd_)
                setWindowState(flashEnd_);
        });
}

void Form1::tmrSilentTick() {
    ShowSilentAlarm();
    tmrSilent->setEnabled(false);
}

} // namespace lumetick
