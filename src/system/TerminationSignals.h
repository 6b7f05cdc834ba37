// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace lumetick {

// Turns SIGTERM, SIGHUP and SIGINT (the system ending the program, as at
// shutdown) into a Qt signal on the user-interface thread, so the program
// can close as if its window had been closed and keep its settings. Once
// the object is gone the signals are still caught and let pass, so the
// process that is ending after its close sequence ends as it would have.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void onReadable();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace lumetick
