// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QWidget;

namespace lumetick {

class ClockModel;
class WindowSystem;

// The icon in the desktop's system tray, shown while its option is ticked
// and the desktop has a tray. Its tooltip follows the reminder's countdown
// or, with the reminder stopped, the UTC clock; a click hides the main window
// or brings it back; its menu starts and stops the reminder, shows or hides
// the window, opens the alarm options and ends the program.
//
// Nothing of it is made until the option is first ticked, so a program with
// the option off does exactly what it did without it. The window is hidden
// only while the icon is in a tray, and comes back whenever the icon goes
// (the option unticked, the tray gone), so it can never be lost.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(ClockModel& model, WindowSystem& windows, QWidget& window);
    ~TrayIcon() override;

    // The tooltip of now, whether or not the icon is shown.
    QString toolTip() const;

    // The click on the icon: hides a window that is on the screen, brings
    // back one that is hidden or minimized.
    void toggleWindow();

signals:
    void alarmOptionsRequested();
    void exitRequested();

private:
    void followOption();
    void checkTray();
    void create();
    void refreshToolTip();
    void refreshMenu();
    void bringWindowBack();
    bool windowOnScreen() const;
    bool iconInTray() const;

    ClockModel& model_;
    WindowSystem& windows_;
    QWidget& window_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* startStop_ = nullptr;
    QAction* showHide_ = nullptr;
    QAction* alarmOptions_ = nullptr;
    QAction* exit_ = nullptr;
    bool trayPresent_ = false;
    bool hiddenByTray_ = false;
};

} // namespace lumetick
