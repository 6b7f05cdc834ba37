// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private D-Bus session bus for a test, and the notification service
// stand-in on it. The bus has no service folders, so nothing is started on
// demand: a name nobody owns stays unowned, as on a desktop without a
// notification service.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <vector>

namespace lumetick::test {

class PrivateSessionBus {
public:
    // The dbus-daemon program, or empty when it is not installed.
    static QString executable();

    ~PrivateSessionBus();

    // Starts the bus and points this process's session bus at it (it must
    // run before anything in the process has used the session bus). False,
    // with the reason in error(), when it did not come up.
    bool start();
    // Starts the notification service stand-in on the bus.
    bool startNotificationService();
    void stopNotificationService();
    QString error() const { return error_; }

    // The Notify calls the stand-in has received so far, in order.
    std::vector<QJsonObject> notifications() const;
    // Turns the event loop until `count` calls have been received or some
    // seconds have passed; the calls received.
    std::vector<QJsonObject> waitForNotifications(std::size_t count);

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess service_;
    QString error_;
};

// Turns the event loop until `done` holds or `timeout` passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace lumetick::test
