// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QWidget;

namespace lumetick {

// What the windows need from the window system that a test must replace:
// running a window modally, ending the program, whether the desktop has a
// system tray for an icon, and whether it is a native Wayland session.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Shows `w` modally and returns once it has been hidden or closed.
    virtual void showModal(QWidget* w) = 0;
    // Ends the program at once: no further event of any window is handled.
    virtual void endProgram() = 0;
    // Whether a system tray is there to hold an icon now.
    virtual bool hasSystemTray() const = 0;
    // Whether the program talks to a Wayland compositor itself (not through
    // an X server). There a window cannot place itself or learn where it
    // is, cannot bring itself back once minimized, and cannot keep itself
    // above others or raise itself.
    virtual bool nativeWayland() const = 0;
    // Holds the user-interface thread for `ms`, handling nothing meanwhile,
    // after sending what the program has asked of the window system so
    // far: the pace of the silent alarm's flash, whose window states must
    // each be held long enough to be seen.
    virtual void hold(int ms);
};

// What a native Wayland session cannot give this program, each as a short
// phrase, for standard error and the About box.
QStringList featuresMissingOnWayland();

class QtWindowSystem final : public WindowSystem {
public:
    void showModal(QWidget* w) override;
    void endProgram() override;
    bool hasSystemTray() const override;
    bool nativeWayland() const override;
};

} // namespace lumetick
