// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop's notification service: it owns
// org.freedesktop.Notifications on the session bus it is started on, answers
// Notify as a real service does (a new id, or the id it replaces), and
// appends each call it receives to a file as one JSON object a line.
//
//   notification-standin RECORD_FILE
//
// It prints "ready" on standard output once the name is its own, and ends
// on SIGTERM.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <csignal>
#include <cstdio>

namespace {

class Service final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Service(const QString& recordPath) : record_(recordPath) {}

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout) {
        const uint id = replacesId != 0 ? replacesId : ++lastId_;
        QJsonObject hintsJson;
        for (auto it = hints.begin(); it != hints.end(); ++it) {
            QVariant v = it.value();
            // A byte comes as uchar, which JSON does not take as it is.
            if (v.typeId() == QMetaType::UChar)
                v = QVariant(int(v.value<uchar>()));
            // The type as it came over the bus, and its value.
            hintsJson.insert(it.key(), QJsonObject{{QStringLiteral("type"), QString::fromLatin1(it.value().typeName())},
                                                   {QStringLiteral("value"), QJsonValue::fromVariant(v)}});
        }
        const QJsonObject call{{QStringLiteral("app_name"), appName},
                               {QStringLiteral("replaces_id"), qint64(replacesId)},
                               {QStringLiteral("app_icon"), appIcon},
                               {QStringLiteral("summary"), summary},
                               {QStringLiteral("body"), body},
                               {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                               {QStringLiteral("hints"), hintsJson},
                               {QStringLiteral("expire_timeout"), expireTimeout},
                               {QStringLiteral("id"), qint64(id)}};
        QFile file(record_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint) {}
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Lumetick tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification-standin");
    }

private:
    QString record_;
    uint lastId_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: notification-standin RECORD_FILE\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "notification-standin: no session bus: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    Service service(QString::fromLocal8Bit(argv[1]));
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notification-standin: cannot own the name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "NotificationStandIn.moc"
