// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ClockModel.h"

#include "core/AlarmSound.h"
#include "core/Clock.h"
#include "core/LocalClockText.h"
#include "core/SoundPlayer.h"

namespace lumetick {

namespace {
constexpr char kTitle[] = "Lumetick";
constexpr char kReminderCaption[] = "Station ID Reminder";
constexpr char kAnnouncementCaption[] = "WWV Announcement";
} // namespace

ClockModel::ClockModel(const Clock& clock, TimerFactory& timers, SoundPlayer& sound, QObject* parent)
    : QObject(parent), clock_(clock), sound_(sound), mainTimer_(timers.create(500)),
      reminder_(std::make_unique<Reminder>(clock, timers)),
      announcement_(std::make_unique<Announcement>(clock, timers)), zone_(std::make_unique<ZoneClock>(clock, timers)) {
    mainTimer_->setHandler([this] { mainTick(); });
    connect(reminder_.get(), &Reminder::countdownChanged, this, &ClockModel::setTitleText);
    connect(reminder_.get(), &Reminder::alarmDue, this, &ClockModel::reminderAlarm);
    connect(announcement_.get(), &Announcement::announcementDue, this, &ClockModel::announcementAlarm);
    connect(announcement_.get(), &Announcement::silentAlarmDue, this, &ClockModel::silentAlarmDue);
}

void ClockModel::startClock() { mainTimer_->setEnabled(true); }

// Timers go first: a tick must never reach a half-destroyed model.
ClockModel::~ClockModel() {
    mainTimer_.reset();
    zone_.reset();
    announcement_.reset();
    reminder_.reset();
}

QString ClockModel::windowTitle(bool minimized) const {
    return minimized ? zone_->utcText() + QStringLiteral(" Zulu") : titleText_;
}

void ClockModel::fillInDefaultSounds() {
    if (reminderSoundFile_.isEmpty())
        reminderSoundFile_ = QString::fromLatin1(kDefaultSound);
    if (announcementSoundFile_.isEmpty())
        announcementSoundFile_ = QString::fromLatin1(kDefaultSound);
}

void ClockModel::playSound(const QString& path) { playAlarmSound(sound_, path); }

QString ClockModel::localTimeText() const { return localClockText(clock_.now().time()); }

void ClockModel::refreshLocalTime() { emit localTimeChanged(localTimeText()); }

void ClockModel::mainTick() {
    const int minute = clock_.now().time().minute();
    const int second = clock_.now().time().second();
    refreshLocalTime();
    announcement_->check(minute, second, options_.announcementSound(), options_.silentAlarm());
    emit titleRuleDue();
    if (!reminder_->isRunning())
        titleText_ = QString::fromLatin1(kTitle);
}

// The sound holds the handler on purpose: the caption stays in view until it
// ends, and no timer acts meanwhile. A request to end the program stops the
// sound, and then nothing more happens here: no flash before the program ends.
void ClockModel::reminderAlarm() {
    if (options_.reminderSound()) {
        emit captionShown(QString::fromLatin1(kReminderCaption));
        playAlarmSound(sound_, reminderSoundFile_);
        if (alarmSoundStopping())
            return;
        titleText_ = QString::fromLatin1(kTitle);
    }
    if (options_.silentAlarm())
        titleText_ = QString::fromLatin1(kReminderCaption);
    emit silentAlarmDue();
}

void ClockModel::announcementAlarm() {
    emit captionShown(QString::fromLatin1(kAnnouncementCaption));
    playAlarmSound(sound_, announcementSoundFile_);
    if (alarmSoundStopping())
        return;
    emit captionShown(titleText_);
    emit silentAlarmDue();
}

} // namespace lumetick
