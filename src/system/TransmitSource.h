// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace lumetick {

// Where the program learns whether the station transmits. It lives on the
// user-interface thread and tells it with signals; whatever may wait (a
// daemon that does not answer) waits elsewhere. It keeps trying to reach
// its source for as long as it exists.
class TransmitSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The transmitter's state as the source last said it (sent at least on
    // every change).
    void transmitting(bool on);
    // What the source is doing now, for the operator: "rigctld at
    // localhost:4532: connected", "... : connection refused"; `answering`
    // while the transmitter's state can be known.
    void statusChanged(const QString& text, bool answering);
};

} // namespace lumetick
