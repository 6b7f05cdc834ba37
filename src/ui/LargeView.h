// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QRect>

#include <optional>

class QMainWindow;

namespace lumetick {

class ClockPanel;
class WindowGeometry;
struct MainMenus;

// The large clock view of the main window and its full screen: entering it
// notes the view (menus shown or hidden), place and size the window had,
// and leaving it puts exactly those back. Inside it the window takes any
// size; its size is kept for the next time in the same run.
class LargeView : public QObject {
    Q_OBJECT
public:
    LargeView(QMainWindow& window, WindowGeometry& geometry, const MainMenus& menus, ClockPanel& panel);

    bool isOn() const { return before_.has_value(); }
    bool isFullScreen() const;
    void setOn(bool on);
    // Full screen is a form of the large view: it enters the view first.
    void setFullScreen(bool on);

    // The place the window had before the large view, in twips: the one to
    // keep in the settings while the large view is shown.
    std::optional<double> homeTop() const;
    std::optional<double> homeLeft() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window outside the large view, as the program holds it.
    struct Home {
        double left, top, width, height;
        bool menus;
        QSize minimum;
    };
    QRect firstLargeFrame() const;
    void putBack(const Home& home);
    void putBackOwed();

    QMainWindow& window_;
    WindowGeometry& geometry_;
    const MainMenus& menus_;
    ClockPanel& panel_;
    std::optional<Home> before_;
    // The large view's outer frame when it was last left, in pixels.
    QRect lastFrame_;
    // The place and size owed after leaving the full screen, put back at
    // each answer of the window system until the deadline.
    std::optional<Home> owed_;
    QDeadlineTimer owedUntil_;
};

} // namespace lumetick
