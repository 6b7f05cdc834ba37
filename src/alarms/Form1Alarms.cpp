// The station ID reminder and the hourly WWV announcement, carried out by the
// main window on the decisions of ReminderLogic.
#include "alarms/ReminderLogic.h"
#include "alerts/PlayAlarmSound.h"
#include "app/ClickLabel.h"
#include "app/Form1.h"
#include "platform/Clock.h"

#include <QAction>

namespace lumetick {

namespace {
const QString kStopped = QStringLiteral("Start QSO");
const QString kRunning = QStringLiteral("Stop QSO");
} // namespace

void Form1::ToggleIDReminder() {
    s_.IDStartTime = p_.clock.now();
    if (lblIDStatus->text() == kRunning) {
        tmrID->setEnabled(false);
        lblIDStatus->setText(kStopped);
        Picture1->setBorder(false);
        lblIDStatus->setBorder(false);
        mnuItemStartStop->setChecked(false);
    } else {
        tmrID->setEnabled(true);
        lblIDStatus->setText(kRunning);
        Picture1->setBorder(true);
        lblIDStatus->setBorder(true);
        mnuItemStartStop->setChecked(true);
    }
}

void Form1::tmrIDTick() {
    // 1. The timer follows the reminder's state.
    if (lblIDStatus->text() == kStopped)
        tmrID->setEnabled(false);
    else if (lblIDStatus->text() == kRunning)
        tmrID->setEnabled(true);
    // 3, 4. One reading of the second, one of the date and time.
    const int s = p_.clock.now().time().second();
    const qint64 elapsed = minutesElapsed(s_.IDStartTime, p_.clock.now());
    s_.IDMinutesElapsed = int(elapsed);
    // 5.
    if (const auto title = countdownTitle(elapsed))
        s_.TitleText = *title;
    // 6 to 9. The sound holds the thread on purpose: the title set here stays
    // in view until it ends.
    if (isAlarmMoment(elapsed, s)) {
        if (mnuItemID->isChecked()) {
            setWindowTitle(QStringLiteral("Station ID Reminder"));
            PlayAlarmSound(p_.sound, s_.IDAlarm);
            // The program is ending: no flash before it does.
            if (AlarmSoundStopping())
                return;
            s_.TitleText = QStringLiteral("Lumetick");
        }
        if (mnuItemSilent->isChecked())
            s_.TitleText = QStringLiteral("Station ID Reminder");
        ShowSilentAlarm();
    }
    // 10. On the second read at the top of the tick, so a tick whose alarm
    // ran long does not also restart; the next one does.
    if (isRestart(elapsed, s))
        s_.IDStartTime = p_.clock.now();
}

void Form1::CheckWWVTrigger(int minute, int second) {
    switch (wwvTrigger(minute, second, mnuItemWWV->isChecked(), mnuItemSilent->isChecked())) {
    case WwvTrigger::EnableWwvTimer: tmrWWV->setEnabled(true); break;
    case WwvTrigger::EnableSilentTimer: tmrSilent->setEnabled(true); break;
    case WwvTrigger::Nothing: break;
    }
}

void Form1::tmrWWVTick() {
    const int minute = p_.clock.now().time().minute();
    const int second = p_.clock.now().time().second();
    if (!isWwvMoment(minute, second))
        return;
    setWindowTitle(QStringLiteral("WWV Announcement"));
    PlayAlarmSound(p_.sound, s_.WWVAlarm);
    if (AlarmSoundStopping())
        return;
    setWindowTitle(s_.TitleText);
    ShowSilentAlarm();
}

} // namespace lumetick
