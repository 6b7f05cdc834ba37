// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainMenus.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace lumetick {

namespace {
// Items are appended, so the order of the calls in create is the order of the menu; the default
// empty key sequence leaves an item with no shortcut at all.
QAction* item(QMenu* menu, const char* name, const char* caption, QKeySequence key = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

// Each call appends to the bar: File, Settings, Options, Help in the order create makes them.
QMenu* menu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// The name goes on the submenu and on the action that opens it, so a search by that name finds
// both the menu and its entry in the owner menu.
QMenu* submenu(QMenu* owner, const char* name, const char* caption) {
    QMenu* m = owner->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

void separator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); }

// Makes the item tickable with its starting state and hands back the same action, so it wraps
// item() in one expression.
QAction* tick(QAction* a, bool on) {
    a->setCheckable(true);
    a->setChecked(on);
    return a;
}
} // namespace

MainMenus MainMenus::create(QMainWindow& window) {
    MainMenus m;
    QMenuBar* bar = window.menuBar();

    m.file = menu(bar, "mnuFile", "&File");
    m.hideMenus = item(m.file, "mnuItemHideMenus", "&Hide Menus", Qt::Key_F7);
    m.viewMenus = tick(item(m.file, "mnuItemViewMenus", "&View Menus (Click Form)"), true);
    // Ticked and disabled here, the item shows a state but cannot be chosen; nothing in create
    // ever enables it.
    m.viewMenus->setEnabled(false);
    m.largeClock = tick(item(m.file, "mnuItemLargeClock", "&Large Clock", Qt::Key_F9), false);
    m.fullScreen = tick(item(m.file, "mnuItemFullScreen", "&Full Screen", Qt::Key_F11), false);
    separator(m.file, "Seperator1");
    m.exit = item(m.file, "mnuItemExit", "&Exit", Qt::Key_F8);

    m.settings = menu(bar, "mnuSettings", "&Settings");
    m.startStop = tick(item(m.settings, "mnuItemStartStop", "&Start/Stop ID Timer", Qt::Key_F5), false);
    m.alarmSettings = item(m.settings, "mnuItemAlarmSettings", "&Alarm Settings", Qt::Key_F6);
    m.timeZone = item(m.settings, "mnuItemTimeZone", "Time &Zone");
    m.transmit = item(m.settings, "mnuItemTransmit", "&Transmit Detection");

    // Every access key is unique within its menu, so that Alt, the menu's
    // letter and the item's letter choose the item at once: the items added
    // after the first eight took letters still free in their menu.
    m.options = menu(bar, "mnuOptions", "&Options");
    m.silent = tick(item(m.options, "mnuItemSilent", "View Silent Scree&n Alarms", Qt::Key_F2), true);
    m.reminderSound = tick(item(m.options, "mnuItemID", "Sound I&D Reminder", Qt::Key_F3), true);
    m.announcementSound = tick(item(m.options, "mnuItemWWV", "Sound &WWV Announcement", Qt::Key_F4), true);
    m.notify = tick(item(m.options, "mnuItemNotify", "Desktop Notif&ications"), true);
    m.onTop = tick(item(m.options, "mnuItemOnTop", "Always on &Top"), false);
    m.trayIcon = tick(item(m.options, "mnuItemTray", "&Show Tray Icon"), false);
    separator(m.options, "Seperator4");
    // Colors holds the Background submenu and the four clock and caption colour items; Background
    // holds its colour and picture items.
    QMenu* colors = submenu(m.options, "mnuColorsItem", "&Colors");
    QMenu* background = submenu(colors, "mnuBackground", "Backgroun&d");
    m.backColor = item(background, "mnuItemBackColor", "Background &Color");
    m.backPicture = item(background, "mnuBackPicture", "Background &Picture");
    m.localTimeColor = item(colors, "mnuItemLocalColor", "&Local Time");
    m.localLabelColor = item(colors, "mnuLocalTimeLabel", "Lo&cal Time Label");
    m.utcTimeColor = item(colors, "mnuItemUTCColor", "&UTC Time");
    m.utcLabelColor = item(colors, "mnuUTCTimeLabel", "UTC Ti&me Label");
    separator(m.options, "Seperator3");
    m.defaults = item(m.options, "mnuItemDefaults", "Set all &Option Menu Items to Defaults");

    m.help = menu(bar, "mnuHelp", "&Help");
    m.helpFile = item(m.help, "mnuHelpFile", "&Using Lumetick", Qt::Key_F1);
    m.readMe = item(m.help, "mnuReadMe", "View &ReadMe.txt");
    separator(m.help, "Seperator2");
    m.about = item(m.help, "mnuItemAbout", "&About Lumetick");

    // An action inside a hidden menu stops receiving its shortcut; adding
    // the shortcut actions to the window itself keeps the F-keys working in
    // the compact view, when the menus cannot be reached.
    for (QAction* a : {m.hideMenus, m.largeClock, m.fullScreen, m.exit, m.startStop, m.alarmSettings, m.silent, m.reminderSound,
                       m.announcementSound, m.helpFile}) {
        // The window context lets the key fire wherever the focus is in the window. The list holds
        // each of the ten items created with a key; items without one stay only in their menus.
        a->setShortcutContext(Qt::WindowShortcut);
        window.addAction(a);
    }
    return m;
}

// Reading the File menu alone is enough, since setTopMenusVisible shows or hides all four
// together.
bool MainMenus::topMenusVisible() const { return file->menuAction()->isVisible(); }

// The four menus and the bar change together, so topMenusVisible and the bar's visibility never
// disagree after a call.
void MainMenus::setTopMenusVisible(QMainWindow& window, bool visible) const {
    for (QMenu* m : {file, settings, options, help})
        m->menuAction()->setVisible(visible);
    // With no top-level menu shown the window has no menu bar.
    window.menuBar()->setVisible(visible);
}

} // namespace lumetick
