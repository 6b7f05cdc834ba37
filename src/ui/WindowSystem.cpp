// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowSystem.h"

#include "system/ExitStatus.h"
#include "ui/X11Window.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#include <chrono>
#include <thread>

namespace lumetick {

namespace {
// Ends a modal window's loop when the window is hidden.
class HideWatch final : public QObject {
public:
    explicit HideWatch(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The window's own Hide ends the loop only once the window is really no longer visible;
        // returning false lets every event go on to the window as usual.
        if (e->type() == QEvent::Hide && o->isWidgetType() && !static_cast<QWidget*>(o)->isVisible())
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};
} // namespace

void QtWindowSystem::showModal(QWidget* w) {
    // A dialog's exec runs its own loop and returns when the dialog is done.
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        return;
    }
    // A plain window: a nested loop until it is hidden or destroyed, as
    // QDialog::exec runs one.
    QPointer<QWidget> guard(w);
    // The modality is set before the show so that the other windows are blocked from the moment it
    // appears.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    // A window that the show left invisible would never send the Hide that ends the loop.
    if (!w->isVisible())
        return;
    QEventLoop loop;
    HideWatch watch(loop);
    w->installEventFilter(&watch);
    // A window deleted while open also ends the loop.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // The window may have been destroyed inside the loop; the guard keeps the stack filter from
    // being removed from a deleted widget.
    if (guard)
        guard->removeEventFilter(&watch);
}

void WindowSystem::hold(int ms) {
    // Requests still queued would otherwise reach the X server only after the sleep, so the held
    // window state would never be seen.
    x11::flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void QtWindowSystem::endProgram() { QCoreApplication::exit(kExitOk); }

bool QtWindowSystem::hasSystemTray() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool QtWindowSystem::nativeWayland() const {
    // Qt's Wayland platform names all begin with "wayland".
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QStringList featuresMissingOnWayland() {
    return {QStringLiteral("always on top"), QStringLiteral("raising the window at a second start"),
            QStringLiteral("placing the window and keeping its position"),
            QStringLiteral("the UTC time in the title while minimized"),
            QStringLiteral("the silent alarm's flash (an attention request and the notification stand in)")};
}

} // namespace lumetick
