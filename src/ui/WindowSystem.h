// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace lumetick {

// What the windows need from the window system that a test must replace:
// running a window modally, ending the program, and whether the desktop has
// a system tray for an icon.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Shows `w` modally and returns once it has been hidden or closed.
    virtual void showModal(QWidget* w) = 0;
    // Ends the program at once: no further event of any window is handled.
    virtual void endProgram() = 0;
    // Whether a system tray is there to hold an icon now.
    virtual bool hasSystemTray() const = 0;
};

class QtWindowSystem final : public WindowSystem {
public:
    void showModal(QWidget* w) override;
    void endProgram() override;
    bool hasSystemTray() const override;
};

} // namespace lumetick
