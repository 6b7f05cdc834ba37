// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Look.h"

#include <QDialog>

#include <optional>

class QPushButton;

namespace lumetick {

// A window's described place: `left`, `top` twips from the top-left corner
// of the screen, for the corner of the window's frame or of its client area.
struct ScreenPlace {
    enum Corner { Frame, ClientArea };
    int left = 0;
    int top = 0;
    Corner corner = Frame;
};

// How every window that the main window opens behaves, in one place:
// - Enter presses `defaultButton` (none: Enter does nothing of its own),
//   unless the focus is on a control that takes Enter itself (a text box);
// - Escape leaves the window as its own way out does (a dialog's reject, a
//   plain window's close);
// - each time it is shown, the window opens on the screen that holds its
//   owner (the main window): at `place` on that screen where it fits there,
//   else centred over the owner; and always wholly inside the screen's
//   available area, frame included, moved in (and a sizable window made
//   smaller) where it would leave it. A window shown again stays where it was
//   left, as long as that is still inside the owner's screen.
void settleWindow(QWidget* window, QPushButton* defaultButton, std::optional<ScreenPlace> place = std::nullopt);

// The place inside `available` for a window whose frame would be `frame`:
// the same place where it fits, else moved in just far enough, the top-left
// corner kept inside when the window is larger than the area.
QRect clampedFrame(const QRect& frame, const QRect& available);

// A button that is neither the default nor the cancel button: Enter does
// not press it unless it has the focus. A caption wider than the button
// wraps onto a second line.
QPushButton* plainButton(const QString& caption, const char* name, QWidget* parent);

// A dialog window with a fixed single border: a title bar with a close box,
// no minimize and no maximize box, not resizable.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* parent);

signals:
    // The window was closed for good (unloaded), not merely hidden.
    void unloaded();

protected:
    // Puts the window's top-left corner (frame included) at left, top twips
    // from the top-left of its owner's screen, where it fits (settleWindow).
    void placeOnScreenTwips(int left, int top);
    // Gives `client`, the area under the title and menu bars, its size in
    // twips and fixes the window to the size that follows.
    void fixClientSizeTwips(QWidget* client, int width, int height);
};

} // namespace lumetick
