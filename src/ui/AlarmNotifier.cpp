// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AlarmNotifier.h"

#include "model/LocalClockText.h"
#include "ui/SessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <cstdlib>

namespace lumetick {

namespace {
// The notification service's bus name, which the Notify call below also uses as its object's
// interface name.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The desktop file's name and icon name alike.
const QString kDesktopId = QStringLiteral("org.lumetick.Lumetick");
// Alarms of one kind this close together are one alarm: its timer acting
// again in the same moment.
constexpr qint64 kSameAlarmMs = 2000;
} // namespace

AlarmNotice alarmNotice(AlarmKind kind, const QString& localTime, const QString& soundProblem) {
    AlarmNotice n;
    // The station ID is the operator's duty; the time signal is a courtesy.
    if (kind == AlarmKind::Reminder) {
        n.summary = QStringLiteral("Station ID due");
        n.urgency = 1;
    } else {
        n.summary = QStringLiteral("Time-signal announcement");
        n.urgency = 0;
    }
    n.body = QStringLiteral("At %1").arg(localTime);
    // For example, "alarm.wav: no such device" gives the body "At 12:00:00" followed by a second
    // line, "The alarm sound could not be played: alarm.wav: no such device".
    if (!soundProblem.isEmpty())
        n.body += QStringLiteral("\nThe alarm sound could not be played: %1").arg(soundProblem);
    return n;
}

AlarmNotice contactEndedNotice(const QString& localTime, int idleSeconds, const QString& status) {
    AlarmNotice n;
    n.summary = QStringLiteral("Contact ended: give your station ID");
    // Whole minutes read as minutes and anything else as seconds: 300 gives "5 min", 90 gives "90
    // s".
    const QString quiet = idleSeconds % 60 == 0 ? QStringLiteral("%1 min").arg(idleSeconds / 60)
                                                : QStringLiteral("%1 s").arg(idleSeconds);
    n.body = QStringLiteral("No transmission for %1: the ID reminder stopped at %2. "
                            "Give your station's ID if you have not since the last reminder.")
                 .arg(quiet, localTime);
    if (!status.isEmpty())
        n.body += QLatin1Char('\n') + status;
    n.urgency = 1;
    return n;
}

// The window is the parent, so the notifier is deleted along with it.
AlarmNotifier::AlarmNotifier(ClockModel& model, QWidget& window) : QObject(&window), model_(model), window_(window) {
    setObjectName(QStringLiteral("alarmNotifier"));
    connect(&model, &ClockModel::alarm, this, &AlarmNotifier::alarm);
    connect(&model, &ClockModel::alarmSoundFailed, this, &AlarmNotifier::soundFailed);
    connect(&model.onAir(), &OnAir::contactEnded, this, &AlarmNotifier::contactEnded);
}

void AlarmNotifier::contactEnded(const QString& status) {
    if (!model_.options().notify() || !SessionBus::named() || !QDBusConnection::sessionBus().isConnected())
        return;
    // Replaces nothing and keeps no id: a later word on the same contact could not replace this
    // notice.
    notify(contactEndedNotice(model_.localTimeText(), model_.onAir().settings().idleSeconds, status), 0);
}

void AlarmNotifier::alarm(const AlarmEvent& e) {
    if (!e.attention)
        return;
    // The window asks for attention even when the desktop is not to be told.
    QApplication::alert(&window_);
    Told& told = told_[e.kind];
    if (!e.notify) {
        // With `notify` false, soundFailed ignores this kind until an alarm of it is told again.
        told.notify = false;
        return;
    }
    // A repeat of the same kind within 2000 ms of the last one told is dropped. For example,
    // moments 900 ms apart give 900 < 2000. abs covers a repeat that carries an earlier moment.
    if (told.notify && told.at.isValid() && std::abs(told.at.msecsTo(e.moment)) < kSameAlarmMs)
        return;
    // A fresh record holds no sound problem yet, and id 0 until the service answers.
    told = {e.moment, {}, 0, true};
    pending_.push_back({e.kind, e.localText, {}});
    // Every alarm raised before the event loop turns goes out in one queued sendPending, and the
    // flag keeps it from being queued twice.
    if (!sendQueued_) {
        sendQueued_ = true;
        QMetaObject::invokeMethod(this, &AlarmNotifier::sendPending, Qt::QueuedConnection);
    }
}

void AlarmNotifier::soundFailed(AlarmKind kind, const QString& file, const QString& why) {
    Told& told = told_[kind];
    // The desktop was not told of this alarm.
    if (!told.notify)
        return;
    const QString problem = QStringLiteral("%1: %2").arg(QFileInfo(file).fileName(), why);
    // The same problem said again changes nothing.
    if (told.soundProblem == problem)
        return;
    told.soundProblem = problem;
    // An alarm still waiting to be sent takes the problem with it; the newest one of its kind is
    // the one meant.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        if (it->kind == kind) {
            it->soundProblem = problem;
            return;
        }
    // Already sent (the sound was tried after the event loop had turned):
    // the word on the sound replaces that notification.
    send({kind, localClockText(told.at.time()), problem}, told.id);
}

void AlarmNotifier::sendPending() {
    sendQueued_ = false;
    // The queue is emptied before sending, so anything raised meanwhile starts a fresh one.
    const std::vector<Pending> due = std::exchange(pending_, {});
    for (const Pending& p : due)
        send(p, 0);
}

QDBusPendingCall AlarmNotifier::notify(const AlarmNotice& notice, unsigned replaces) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(notice.urgency));
    hints.insert(QStringLiteral("desktop-entry"), kDesktopId);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Notify's arguments are the application name, the id to replace (0 for none), the icon, the
    // summary, the body, no actions, the hints, and an expiry of -1, which leaves the timeout to
    // the server.
    call << QStringLiteral("Lumetick") << replaces << kDesktopId << notice.summary << notice.body << QStringList()
         << hints << int(-1);
    return bus.asyncCall(call);
}

void AlarmNotifier::send(const Pending& p, unsigned replaces) {
    if (!SessionBus::named())
        return;
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    AlarmNotice notice = alarmNotice(p.kind, p.localTime, p.soundProblem);
    if (const QString onAir = model_.onAir().status(); !onAir.isEmpty())
        notice.body += QLatin1Char('\n') + onAir;
    auto* watcher = new QDBusPendingCallWatcher(notify(notice, replaces), this);
    const AlarmKind kind = p.kind;
    // The moment is taken when the notice is sent. The reply's id is kept only if no newer alarm
    // of this kind has been told since, so a late answer cannot overwrite a newer notification's
    // id.
    const QDateTime at = told_[kind].at;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, kind, at](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        Told& told = told_[kind];
        if (!reply.isError() && told.at == at)
            told.id = reply.value();
        w->deleteLater();
    });
}

} // namespace lumetick
