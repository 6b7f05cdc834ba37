// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace lumetick {

// One running program per user and session. Two would sound every alarm
// twice and overwrite each other's settings, so a second start hands over
// to the first: it asks it to bring its window forward and ends.
//
// The two meet at a local socket in the user's runtime folder
// (XDG_RUNTIME_DIR), or beside the settings where there is none; each
// session and each private settings folder has its own. The socket is the
// user's alone, and the running program answers only its own user's starts.
// A plain socket watched from the event loop, so that no start that
// connects and then says nothing can hold the program.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's program: "lumetick-<uid>" in the runtime
    // folder, else in the settings folder. A name without a folder (where
    // those paths are too long for a socket) lies in the temporary folder.
    static QString defaultSocketPath();

    // True when another program is running and has been asked to come
    // forward: this one should end. Otherwise this one becomes the running
    // program, listening for later starts. A socket left by a program that
    // was killed is removed.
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
    QString listenedFile_;
    int listenFd_ = -1;
    QSocketNotifier* listenNotifier_ = nullptr;
};

} // namespace lumetick
