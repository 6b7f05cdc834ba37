// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

class QWidget;

namespace lumetick::x11 {

// What the window manager has made of a top-level window, read from the
// X server at the moment of asking (not from the events Qt has handled so
// far): its ICCCM state (WM_STATE) and whether the client window itself is
// mapped. All answer "unknown" where the program does not run on X11.
enum class WmState { Unknown, Withdrawn, Normal, Iconic };
WmState wmState(const QWidget& window);
// The client window is mapped (viewable or inside an unmapped frame). A
// window manager that keeps an iconic window's client mapped (mutter)
// never hears a map request for it: there the ICCCM's way back from the
// iconic state does not exist.
bool clientMapped(const QWidget& window);

// Who asks for a window to be activated (_NET_ACTIVE_WINDOW's source
// indication): the application itself, or a pager or task bar acting for
// the user.
enum class ActivationSource : std::uint32_t { Application = 1, Pager = 2 };
// Asks the window manager to activate the window (which brings an iconic
// window back), with the time of the user's last input in the program as
// the request's time.
void requestActivation(const QWidget& window, ActivationSource source);
// Whether a pointer button is held down now, anywhere on the screen (a
// window being dragged by its frame: the window manager holds the pointer).
// Elsewhere than on X11, the buttons Qt knows of.
bool pointerButtonDown(const QWidget& window);

// Sends what the program has asked of the server so far.
void flush();

} // namespace lumetick::x11
