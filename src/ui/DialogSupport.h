// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Look.h"

#include <QDialog>

class QPushButton;

namespace lumetick {

// A button that is neither the default nor the cancel button: Enter does
// not press it unless it has the focus. A caption wider than the button
// wraps onto a second line.
QPushButton* plainButton(const QString& caption, const char* name, QWidget* parent);

// A dialog window with a fixed single border: a title bar with a close box,
// no minimize and no maximize box, not resizable. It has no cancel button,
// so Escape does nothing.
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    explicit FixedDialog(QWidget* parent);

signals:
    // The window was closed for good (unloaded), not merely hidden.
    void unloaded();

protected:
    // Puts the window's top-left corner (frame included) at left, top twips
    // from the top-left of its screen.
    void placeOnScreenTwips(int left, int top);
    // Gives `client`, the area under the title and menu bars, its size in
    // twips and fixes the window to the size that follows.
    void fixClientSizeTwips(QWidget* client, int width, int height);
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace lumetick
