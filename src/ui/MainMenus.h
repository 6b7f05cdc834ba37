// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace lumetick {

// The main window's menu bar: its menus and items, each under its
// established object name. The window connects the items to its commands.
struct MainMenus {
    QMenu* file = nullptr;
    QMenu* settings = nullptr;
    QMenu* options = nullptr;
    QMenu* help = nullptr;
    QAction* hideMenus = nullptr;
    QAction* viewMenus = nullptr;
    QAction* largeClock = nullptr;
    QAction* fullScreen = nullptr;
    QAction* exit = nullptr;
    QAction* startStop = nullptr;
    QAction* alarmSettings = nullptr;
    QAction* timeZone = nullptr;
    QAction* transmit = nullptr;
    QAction* silent = nullptr;
    QAction* reminderSound = nullptr;
    QAction* announcementSound = nullptr;
    QAction* notify = nullptr;
    QAction* onTop = nullptr;
    QAction* trayIcon = nullptr;
    QAction* backColor = nullptr;
    QAction* backPicture = nullptr;
    QAction* localTimeColor = nullptr;
    QAction* localLabelColor = nullptr;
    QAction* utcTimeColor = nullptr;
    QAction* utcLabelColor = nullptr;
    QAction* defaults = nullptr;
    QAction* helpFile = nullptr;
    QAction* readMe = nullptr;
    QAction* about = nullptr;

    // Builds the menus on the window's menu bar.
    static MainMenus create(QMainWindow& window);
    // Shows or hides the four top-level menus, and with them the menu bar.
    void setTopMenusVisible(QMainWindow& window, bool visible) const;
    // Whether the four top menus are shown: the full view (or the large
    // clock), not the compact one.
    bool topMenusVisible() const;
};

} // namespace lumetick
