// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StayOnTop.h"

#include <QWidget>

namespace lumetick {

// A change of a window's flags hides it (Qt gives the window system the new
// flags as it would a new window's); it is shown again as it was. The
// window system keeps the flag across later changes of state (minimized,
// maximized, normal) and of size. A window that had the focus gets it back,
// so its keys go on working.
void setStaysOnTop(QWidget& window, bool on) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const bool shown = window.isVisible();
    const bool active = window.isActiveWindow();
    const Qt::WindowStates state = window.windowState() & ~Qt::WindowActive;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    window.setWindowState(state);
    if (!shown)
        return;
    window.show();
    if (active)
        window.activateWindow();
}

} // namespace lumetick
