// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TrayIcon.h"

#include "model/AlarmRules.h"
#include "system/Clock.h"
#include "model/ClockModel.h"
#include "model/TrayText.h"
#include "ui/Pictures.h"
#include "ui/WindowSystem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace lumetick {

TrayIcon::TrayIcon(ClockModel& model, WindowSystem& windows, QWidget& window)
    : QObject(&window), model_(model), windows_(windows), window_(window) {
    connect(&model_.options(), &Options::changed, this, &TrayIcon::followOption);
    connect(&model_, &ClockModel::reminderMinutesLeftChanged, this, &TrayIcon::refreshToolTip);
    connect(&model_.zone(), &ZoneClock::utcTextChanged, this, &TrayIcon::refreshToolTip);
    connect(&model_.onAir(), &OnAir::statusChanged, this, &TrayIcon::refreshToolTip);
    // The main tick, twice a second, is when a tray that came or went is
    // noticed.
    connect(&model_, &ClockModel::titleChanged, this, &TrayIcon::checkTray);
}

TrayIcon::~TrayIcon() = default;

QString TrayIcon::toolTip() const {
    const QString text = trayToolTip(model_.reminderMinutesLeft(), model_.zone().utcText());
    // What transmit detection hears, while it is on.
    const QString onAir = model_.onAir().status();
    return onAir.isEmpty() ? text : text + QLatin1Char('\n') + onAir;
}

void TrayIcon::create() {
    icon_ = new QSystemTrayIcon(pictureIcon(Picture::AlarmClock), this);
    icon_->setObjectName(QStringLiteral("trayIcon"));
    // The menu belongs to the main window, so that it goes with it; the tray
    // icon does not own its menu.
    menu_ = new QMenu(&window_);
    menu_->setObjectName(QStringLiteral("mnuTray"));
    auto item = [this](const char* name) {
        QAction* a = menu_->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    startStop_ = item("mnuTrayStartStop");
    showHide_ = item("mnuTrayShowHide");
    alarmOptions_ = item("mnuTrayAlarmSettings");
    alarmOptions_->setText(QStringLiteral("&Alarm Settings"));
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuTraySeparator"));
    exit_ = item("mnuTrayExit");
    exit_->setText(QStringLiteral("&Exit"));
    icon_->setContextMenu(menu_);

    connect(startStop_, &QAction::triggered, &model_.reminder(), &Reminder::toggle);
    connect(showHide_, &QAction::triggered, this, &TrayIcon::toggleWindow);
    connect(alarmOptions_, &QAction::triggered, this, &TrayIcon::alarmOptionsRequested);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitRequested);
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::refreshMenu);
    connect(&model_.reminder(), &Reminder::stateChanged, this, &TrayIcon::refreshMenu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger)
            toggleWindow();
    });
    refreshMenu();
    refreshToolTip();
}

void TrayIcon::followOption() {
    if (model_.options().trayIcon() && !icon_)
        create();
    checkTray();
}

// Shows the icon while the option is ticked and a tray is there to hold it.
// When it goes, a window hidden through it comes back.
void TrayIcon::checkTray() {
    if (!icon_)
        return;
    const bool ticked = model_.options().trayIcon();
    trayPresent_ = ticked && windows_.hasSystemTray();
    if (icon_->isVisible() != trayPresent_)
        icon_->setVisible(trayPresent_);
    if (!trayPresent_ && hiddenByTray_)
        bringWindowBack();
}

bool TrayIcon::iconInTray() const { return icon_ && trayPresent_ && icon_->isVisible(); }

void TrayIcon::refreshToolTip() {
    if (!icon_)
        return;
    const QString text = toolTip();
    if (icon_->toolTip() != text)
        icon_->setToolTip(text);
}

bool TrayIcon::windowOnScreen() const { return window_.isVisible() && !(window_.windowState() & Qt::WindowMinimized); }

// The commands that open or close windows wait while a modal window is open,
// as they do in the main window's menus, which the modal window blocks.
void TrayIcon::refreshMenu() {
    if (!menu_)
        return;
    const bool running = model_.reminder().isRunning();
    startStop_->setText(running ? QStringLiteral("&Stop QSO") : QStringLiteral("&Start QSO"));
    showHide_->setText(windowOnScreen() ? QStringLiteral("Hide &Window") : QStringLiteral("Show &Window"));
    const bool modalOpen = QApplication::activeModalWidget() != nullptr;
    alarmOptions_->setEnabled(!modalOpen);
    exit_->setEnabled(!modalOpen);
}

void TrayIcon::toggleWindow() {
    if (windowOnScreen()) {
        // Without the icon in a tray there would be no way back.
        if (!iconInTray())
            return;
        window_.hide();
        hiddenByTray_ = true;
    } else {
        bringWindowBack();
    }
    refreshMenu();
}

void TrayIcon::bringWindowBack() {
    hiddenByTray_ = false;
    if (window_.windowState() & Qt::WindowMinimized)
        window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

} // namespace lumetick
