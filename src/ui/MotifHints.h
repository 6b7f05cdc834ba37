// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lumetick {

// Lets the window manager maximize `window` though its frame shows no
// maximize button: the silent screen alarm maximizes the window for
// moments, and window managers that follow the Motif hints (IceWM, Xfwm4)
// refuse a maximize the hints do not declare. Qt ties the function to the
// button, so the function is added to the hints Qt wrote, with the
// decorations left as they are. Run it after anything that makes Qt write
// the hints again (the native window's creation, a change of window flags).
// Does nothing outside X11.
void declareMaximizeFunction(QWidget& window);

} // namespace lumetick
