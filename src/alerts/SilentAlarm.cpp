// The silent screen alarm: the main window driven through a fixed run of
// window states so that it jumps on the screen and in the taskbar.
#include "app/Form1.h"

#include <QAction>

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
}

void Form1::tmrSilentTick() {
    ShowSilentAlarm();
    tmrSilent->setEnabled(false);
}

} // namespace lumetick
