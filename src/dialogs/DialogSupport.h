#pragma once

#include <QDialog>
#include <QFont>

class QPushButton;

namespace lumetick {

// Dots per inch of the screen a window is on, or will open on.
double screenDpi(const QWidget* w);
// Places `w` within its parent: left, top, width and height in twips.
void placeTwips(QWidget* w, int left, int top, int width, int height, double dpi);
// "Times New Roman", or its metric twin where it is not installed.
QFont serifFont(double points, bool bold);
// "MS Sans Serif", or a sans face of the same metrics.
QFont sansFont(double points, bool bold);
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
