// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace lumetick {

// One running program per user and session. Two would sound every alarm
// twice and overwrite each other's settings, so a second start hands over
// to the first: it asks it to bring its window forward and ends.
//
// The two meet at a local socket in the user's runtime folder
// (XDG_RUNTIME_DIR), or, where that folder is missing, not the user's own,
// open to others or too long a path for a socket, in a folder of the
// user's own (mode 0700) in the temporary folder that the program makes
// and checks. Each runtime folder has its own socket, so each session and
// each private test run has its own program.
//
// Neither side trusts the other's word for who it is: a start answers only
// to a server of its own user, and the server answers only its own user's
// starts (both read the peer's credentials from the kernel). Whatever lies
// at the socket's path that is not this user's program answering at once
// (a link, a folder, a socket nobody listens on, another user's socket, a
// server that closes or says nothing) is left over: it is replaced, and
// the start goes on as the running program. A plain socket watched from
// the event loop, so that no start that connects and then says nothing can
// hold the program, however many come.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How long a start waits for the running program to answer before it
    // takes it for gone and starts on its own.
    static constexpr std::chrono::milliseconds kAnswerTime{3000};

    explicit SingleInstance(QString socketPath, QObject* parent = nullptr,
                            std::chrono::milliseconds answerTime = kAnswerTime);
    ~SingleInstance() override;

    // The socket of this user's program: "lumetick-<uid>" in the runtime
    // folder when that is the user's alone and short enough; else a socket
    // named after the runtime folder in the user's own folder
    // "lumetick-<uid>" of the temporary folder. Empty when no folder is
    // safe to use: the program then runs on its own.
    static QString defaultSocketPath();

    // True when another program of this user is running and has answered
    // that it comes forward: this one should end. Otherwise this one
    // becomes the running program, listening for later starts.
    bool handOverToRunning();

    // Whether later starts can reach this program.
    bool listening() const;

signals:
    // A later start asked for the window.
    void raiseRequested();

private:
    class Peer;

    bool listen(const QString& file);
    void acceptPeers();
    void readPeer(Peer* peer);
    void dropPeer(Peer* peer);

    QString socketPath_;
    std::chrono::milliseconds answerTime_;
    QString listenedFile_;
    // The socket file this program made, to remove it only while it is
    // still that one (a later start may have replaced it).
    dev_t listenedDevice_ = 0;
    ino_t listenedInode_ = 0;
    int listenFd_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
    QTimer* acceptPause_ = nullptr;
    QList<Peer*> peers_; // oldest first
};

} // namespace lumetick
