// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StayOnTop.h"

#include "ui/MotifHints.h"

#include <QWidget>
#include <QWindow>

namespace lumetick {

// QWidget::setWindowFlags would hide the window and make its native window
// anew: a new window for the window manager (it flickers, may be placed
// elsewhere) and a new QWindow, so that whatever watches the old one (the
// silent flash's watch on the window manager's answers) would be left
// watching nothing. The flag goes to the existing native window instead,
// which passes it to the window manager at once while the window is shown,
// and the widget records it without a word to the window system. The
// window manager keeps it across later changes of state (minimized,
// maximized, normal) and of size.
void setStaysOnTop(QWidget& window, bool on) {
    Qt::WindowFlags flags = window.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window.overrideWindowFlags(flags);
    if (QWindow* w = window.windowHandle()) {
        w->setFlags(flags);
        // Qt has written the Motif hints anew.
        declareMaximizeFunction(window);
    }
}

} // namespace lumetick
