// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ClockModel.h"

#include <QDBusPendingCall>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

class QWidget;

namespace lumetick {

// What the desktop is told of an alarm.
struct AlarmNotice {
    QString summary;
    QString body;
    // The freedesktop urgency: 0 low, 1 normal, 2 critical.
    unsigned char urgency = 1;
};

// The notice of an alarm that fell due at `localTime` (the local clock
// text); `soundProblem`, when not empty, says why its sound was not heard.
AlarmNotice alarmNotice(AlarmKind kind, const QString& localTime, const QString& soundProblem);
// The notice of a contact that transmit detection saw end at `localTime`,
// after `idleSeconds` without a transmission; `status` says what its source
// is doing.
AlarmNotice contactEndedNotice(const QString& localTime, int idleSeconds, const QString& status);

// At each alarm the model carries out, as it falls due: marks the main
// window as asking for attention (QApplication::alert), and, where the model
// says the desktop is told (the Desktop Notifications option), sends a
// notification to the desktop's notification service
// on the session bus (org.freedesktop.Notifications). The call does not
// wait for an answer: with no service, or no bus, nothing happens.
//
// The notification leaves once the handler that carries out the alarm has
// gone back to the event loop (at once when there is no sound, at the start
// of a sound otherwise), so that a sound that could not be played is in it.
// An alarm whose timer acts more than once in its moment (the announcement's
// second, when its sound returns at once) is told once. The end of a contact
// that transmit detection saw is told the same way, and while detection is
// on every notice ends with what its source is doing.
class AlarmNotifier : public QObject {
    Q_OBJECT
public:
    AlarmNotifier(ClockModel& model, QWidget& window);

private:
    struct Pending {
        AlarmKind kind;
        QString localTime;
        QString soundProblem;
    };

    void alarm(const AlarmEvent& e);
    void soundFailed(AlarmKind kind, const QString& file, const QString& why);
    void sendPending();
    void send(const Pending& p, unsigned replaces);
    void contactEnded(const QString& status);
    QDBusPendingCall notify(const AlarmNotice& notice, unsigned replaces);

    // The last alarm of a kind that was told: when, what was said of its
    // sound, and the id the service gave its notification (so that a later
    // word on the same alarm replaces it); `notify` false once an alarm of
    // the kind fell due that the desktop is not told of.
    struct Told {
        QDateTime at;
        QString soundProblem;
        unsigned id = 0;
        bool notify = false;
    };

    ClockModel& model_;
    QWidget& window_;
    std::vector<Pending> pending_;
    bool sendQueued_ = false;
    std::map<AlarmKind, Told> told_;
};

} // namespace lumetick
