// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowSystem.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace lumetick {

void QtWindowSystem::showModal(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        return;
    }
    // A plain window: run a nested loop until it is hidden or destroyed.
    QPointer<QWidget> guard(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void QtWindowSystem::endProgram() { QCoreApplication::exit(0); }

bool QtWindowSystem::hasSystemTray() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtWindowSystem::nativeWayland() const {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QStringList featuresMissingOnWayland() {
    return {QStringLiteral("always on top"), QStringLiteral("raising the window at a second start"),
            QStringLiteral("placing the window and keeping its position"),
            QStringLiteral("the UTC time in the title while minimized"),
            QStringLiteral("the silent alarm's flash (an attention request and the notification stand in)")};
}

} // namespace lumetick
