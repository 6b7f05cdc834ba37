// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace lumetick {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";
// How long a start waits for the running program. It answers between two
// events of its loop, even while a sound plays.
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
// A local socket's path must fit in sockaddr_un (108 bytes with its end).
constexpr int kMaxSocketPath = 100;

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr)
        server_->close();
}

QString SingleInstance::defaultSocketPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Lumetick");
        QDir().mkpath(folder);
    }
    const QString name = QStringLiteral("lumetick-%1").arg(::getuid());
    const QString path = QDir(folder).absoluteFilePath(name);
    if (path.toLocal8Bit().size() <= kMaxSocketPath)
        return path;
    // Too long for a socket: a name of its own in the temporary folder, kept
    // apart per folder by a digest of it.
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return name + QLatin1Char('-') + QString::fromLatin1(digest);
}

bool SingleInstance::handOverToRunning() {
    // Two starts at once: one at a time between the look and the listen, so
    // that neither removes the socket the other has just made.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    lock.tryLock(kAnswerMs);

    QLocalSocket running;
    running.connectToServer(socketPath_);
    if (running.waitForConnected(kConnectMs)) {
        running.write(kRaise);
        running.waitForBytesWritten(kAnswerMs);
        if (!running.waitForReadyRead(kAnswerMs))
            std::fprintf(stderr, "lumetick: the running program did not answer; it is asked to come forward\n");
        return true;
    }

    // Nobody answered: whatever is left there is a socket of a program that
    // has gone.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        std::fprintf(stderr, "lumetick: later starts will not find this one: %s\n",
                     qPrintable(server_->errorString()));
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return false;
}

bool SingleInstance::listening() const { return server_ != nullptr && server_->isListening(); }

void SingleInstance::answer() {
    while (QLocalSocket* later = server_->nextPendingConnection()) {
        connect(later, &QLocalSocket::disconnected, later, &QObject::deleteLater);
        connect(later, &QLocalSocket::readyRead, this, [this, later] {
            if (!later->canReadLine())
                return;
            const QByteArray request = later->readLine();
            if (request == kRaise) {
                later->write(kDone);
                later->flush();
                emit raiseRequested();
            }
            later->disconnectFromServer();
        });
    }
}

} // namespace lumetick
