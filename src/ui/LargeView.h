// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QRect>

#include <optional>

class QMainWindow;
class QTimer;

namespace lumetick {

class ClockPanel;
class WindowGeometry;
struct MainMenus;

// The large clock view of the main window and its full screen: entering it
// notes the view (menus shown or hidden), place and size the window had,
// and leaving it puts exactly those back. Inside it the window takes any
// size up to the screen's free area; its size is kept for the next time in
// the same run.
//
// The window manager answers a change of full screen some milliseconds
// later, and its answers change the window's state and frame as they come.
// Keys faster than that would act on a state already on its way out: the
// view asked for is kept here, and the window is taken towards it one
// change of full screen at a time, each once the last has been answered.
// While the window system may still be answering, the place and size to go
// back to are the ones the program set, never ones read from the window.
class LargeView : public QObject {
    Q_OBJECT
public:
    LargeView(QMainWindow& window, WindowGeometry& geometry, const MainMenus& menus, ClockPanel& panel);

    // The view asked for (by the keys and menu items): the window follows.
    bool isOn() const { return wanted_.on; }
    bool isFullScreen() const { return wanted_.full; }
    void setOn(bool on);
    // Full screen is a form of the large view: it enters the view first.
    void setFullScreen(bool on);

    // While the window shows the large view: the place it had before, in
    // twips, the one to keep in the settings.
    std::optional<double> homeTop() const;
    std::optional<double> homeLeft() const;

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct View {
        bool on = false;
        bool full = false;
        bool operator==(const View&) const = default;
    };
    // An outer place and size in twips.
    struct Place {
        double left, top, width, height;
    };
    // The window outside the large view, as the program holds it.
    struct Home {
        Place place;
        bool menus;
        QSize minimum;
    };

    void want(View view);
    void advance();
    void step();
    void enter(bool answersDue);
    void leave();
    void noteLargeFrame(bool answersDue);
    void askFullScreen(bool on);
    void answered();
    void limitSize(bool limit);
    QRect freeArea() const;
    QRect fitted(QRect frame) const;
    QRect firstLargeFrame() const;
    Place placeOf(const QRect& frame) const;
    void putBack(const Place& place);
    void putBackOwed();
    void fitToFreeArea();
    bool frameFits() const;

    QMainWindow& window_;
    WindowGeometry& geometry_;
    const MainMenus& menus_;
    ClockPanel& panel_;
    // The view asked for, and the view the window has been taken to.
    View wanted_;
    View shown_;
    // The window outside the large view, while it shows the large view.
    std::optional<Home> before_;
    // The place and size last put back on leaving the large view.
    std::optional<Place> lastHome_;
    // The large view's outer frame in pixels, as last set or left by the
    // user; kept for the next time in the run.
    QRect largeFrame_;
    // Until then the window system may still be answering the last change
    // of view: what the window reports is no place or size of the user's.
    QDeadlineTimer answersDue_;
    // A change of full screen asked and not answered yet (true: into it),
    // and the bound of the wait for its answer.
    std::optional<bool> asked_;
    QTimer* answerWait_ = nullptr;
    // The place and size owed after leaving the full screen, put back at
    // each answer of the window system until the deadline.
    std::optional<Place> owed_;
    QDeadlineTimer owedUntil_;
};

} // namespace lumetick
