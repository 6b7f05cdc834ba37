// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lumetick {

// Keeps a top-level window above other windows, or lets it go back among
// them, where it stands, at its size and in its state, without hiding it.
// Nothing happens when the window is already so.
void setStaysOnTop(QWidget& window, bool on);

} // namespace lumetick
