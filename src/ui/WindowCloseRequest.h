// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace lumetick {

// Whether a native event of the window system is the window manager asking
// a window to close (on X11, WM_PROTOCOLS with WM_DELETE_WINDOW). Qt holds
// such a request back from a window that a modal dialog blocks; a window
// that must close all the same (the operator asked the program to end)
// reads it here. False on every other window system.
bool isWindowCloseRequest(const QByteArray& eventType, void* message);

} // namespace lumetick
