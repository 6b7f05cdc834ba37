// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace lumetick {

// One running program per user and session. Two would sound every alarm
// twice and overwrite each other's settings, so a second start hands over
// to the first: it asks it to bring its window forward and ends.
//
// The two meet at a local socket in the user's runtime folder
// (XDG_RUNTIME_DIR), or beside the settings where there is none; each
// session and each private settings folder has its own.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's program: "lumetick-<uid>" in the runtime
    // folder, else in the settings folder.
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
    void answer();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};

} // namespace lumetick
