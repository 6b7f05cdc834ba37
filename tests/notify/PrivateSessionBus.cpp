// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

namespace lumetick::test {

QString PrivateSessionBus::executable() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }

// Each process is asked to terminate and gets three seconds, then is killed and waited on again,
// so it has ended before the members, the temporary folder among them, are destroyed.
PrivateSessionBus::~PrivateSessionBus() {
    stopNotificationService();
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

bool PrivateSessionBus::start() {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString socket = dir_.filePath(QStringLiteral("bus"));
    // Only standard error is forwarded to the test's output; standard output stays readable here,
    // because the daemon prints its address there.
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --nofork keeps the daemon as this QProcess's own child so the destructor can stop it, and
    // --print-address=1 writes the bus address to standard output.
    daemon_.start(executable(), {QStringLiteral("--config-file=" LUMETICK_PRIVATE_BUS_CONFIG),
                                 QStringLiteral("--address=unix:path=") + socket, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(10000)) {
        error_ = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    const QByteArray address = daemon_.readLine().trimmed();
    if (address.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    // Connections made after this use the private bus instead of the desktop's, which is why
    // start() must come before any session bus use.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    return true;
}

bool PrivateSessionBus::startNotificationService() {
    service_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service_.start(QStringLiteral(LUMETICK_NOTIFICATION_STANDIN), {dir_.filePath(QStringLiteral("notifications.jsonl"))});
    if (!service_.waitForStarted(5000) || !service_.waitForReadyRead(10000)
        || service_.readLine().trimmed() != "ready") {
        error_ = QStringLiteral("the notification service stand-in did not come up");
        return false;
    }
    return true;
}

void PrivateSessionBus::stopNotificationService() {
    if (service_.state() == QProcess::NotRunning)
        return;
    service_.terminate();
    if (!service_.waitForFinished(3000))
        service_.kill();
    service_.waitForFinished(3000);
}

std::vector<QJsonObject> PrivateSessionBus::notifications() const {
    std::vector<QJsonObject> calls;
    QFile file(dir_.filePath(QStringLiteral("notifications.jsonl")));
    // A missing file means no calls have been recorded yet, so the result is an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return calls;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            calls.push_back(QJsonDocument::fromJson(line).object());
    }
    return calls;
}

std::vector<QJsonObject> PrivateSessionBus::waitForNotifications(std::size_t count) {
    // After ten seconds the calls are returned even if fewer than count arrived, so callers
    // compare the size.
    pumpUntil([&] { return notifications().size() >= count; }, std::chrono::seconds(10));
    return notifications();
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    // done is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace lumetick::test
