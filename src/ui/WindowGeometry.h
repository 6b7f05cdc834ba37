// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Twips.h"

#include <QMargins>
#include <QPoint>
#include <QSize>

#include <functional>

class QWidget;

namespace lumetick {

// A top-level window's outer position and size (frame, title bar and menu
// bar included) in twips. Lengths the program set read back exactly as set
// until the window system changes them. The frame is known only a few
// milliseconds after the window is mapped, and a window manager may report a
// new one at any time without an event of its own: the window passes its
// show, move, resize and window-system events on, and a size that is still
// the program's own is fitted to the frame again.
class WindowGeometry {
public:
    explicit WindowGeometry(QWidget& window) : window_(window) {}

    double dpi() const;
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    // Called whenever the program sets a place or size through the above:
    // from then on that is the window's place, not one noted before.
    void setOnProgramPlace(std::function<void()> f) { onProgramPlace_ = std::move(f); }

    // The outer height the program holds: the height it last set, until the
    // window system has once shown the window at that height; from then on a
    // change is the user's (dragging the frame) and reads from the window.
    // A window manager that refuses the height (a title bar too thick for
    // it, a minimum of its own) thus leaves the program's number in place,
    // so that the rules that depend on the height still find their way back.
    double heldHeight() const;

    // The window's first show: for a moment the size and position the
    // program set are put back whenever the window manager's answers undo them.
    // With no position set, the place the client area had before the show
    // is the one put back.
    void settleAfterFirstShow();
    // Any event through which the frame may have changed.
    void frameMayHaveChanged();
    // The window system has given the client area this size.
    void windowSystemResized(const QSize& clientSize);
    // The window system has moved or resized the window: while the first
    // show settles, a move or resize made as the user drags the frame (a
    // pointer button held) ends the settling, so that the user's place and
    // size are kept.
    void windowSystemMoved();

private:
    QMargins frameMargins() const;
    void applyOuterSize(bool applyWidth, bool applyHeight);
    void settle();

    void programPlaced() const {
        if (onProgramPlace_)
            onProgramPlace_();
    }

    QWidget& window_;
    std::function<void()> onProgramPlace_;
    TwipsLength left_, top_, width_, height_;
    QMargins lastMargins_;
    bool settling_ = false;
    // The user has moved or sized the window since its first show.
    bool userPlaced_ = false;
    // Where the client area stood before the first show, for a window
    // whose position the program did not set (a first start).
    QPoint clientPlaceAtShow_;
    // The window system has shown the window at the height last set.
    bool heightGranted_ = false;
};

} // namespace lumetick
