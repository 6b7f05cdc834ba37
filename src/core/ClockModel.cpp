// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ClockModel.h"

#include "core/AlarmSound.h"
#include "core/Clock.h"
#include "core/LocalClockText.h"
#include "core/SoundPlayer.h"
#include "core/SoundWarmUp.h"

namespace lumetick {

namespace {
constexpr char kTitle[] = "Lumetick";
constexpr char kReminderCaption[] = "Station ID Reminder";
constexpr char kAnnouncementCaption[] = "WWV Announcement";
// The names under which the desktop's mixer lists the sounds.
constexpr char kReminderStream[] = "ID reminder";
constexpr char kAnnouncementStream[] = "Time-signal announcement";
constexpr char kTestStream[] = "Alarm sound test";
} // namespace

ClockModel::ClockModel(const Clock& clock, TimerFactory& timers, SoundPlayer& sound, QObject* parent)
    : QObject(parent), clock_(clock), sound_(sound), mainTimer_(timers.create(500)),
      reminder_(std::make_unique<Reminder>(clock, timers)),
      announcement_(std::make_unique<Announcement>(clock, timers)), zone_(std::make_unique<ZoneClock>(clock, timers)),
      onAir_(std::make_unique<OnAir>(clock, timers, *reminder_)) {
    mainTimer_->setHandler([this] { mainTick(); });
    // tmrID acts only when its count, its alarm minute or the title text
    // says so; Timer1 and the zone timer act on every tick.
    reminder_->timer().setWakeHint([this](qint64 nowMs) { return reminder_->nextActionMs(nowMs, titleText_); });
    connect(reminder_.get(), &Reminder::countdownChanged, this, &ClockModel::setTitleText);
    connect(reminder_.get(), &Reminder::alarmDue, this, &ClockModel::reminderAlarm);
    connect(onAir_.get(), &OnAir::statusChanged, this, &ClockModel::titleRuleDue);
    connect(announcement_.get(), &Announcement::announcementDue, this, &ClockModel::announcementAlarm);
    connect(announcement_.get(), &Announcement::silentAlarmDue, this, [this] {
        emit alarmFired(AlarmKind::Announcement);
        emit silentAlarmDue();
    });
}

void ClockModel::startClock() { mainTimer_->setEnabled(true); }

// Timers go first: a tick must never reach a half-destroyed model.
ClockModel::~ClockModel() {
    onAir_.reset();
    mainTimer_.reset();
    zone_.reset();
    announcement_.reset();
    reminder_.reset();
}

void ClockModel::setTitleText(const QString& text) {
    if (text == titleText_)
        return;
    titleText_ = text;
    reminder_->timer().wakeHintChanged();
}

QString ClockModel::windowTitle(bool minimized) const {
    if (minimized)
        return zone_->utcText() + QStringLiteral(" Zulu");
    const QString onAir = onAir_->status();
    return onAir.isEmpty() ? titleText_ : titleText_ + QStringLiteral(" - ") + onAir;
}

void ClockModel::fillInDefaultSounds() {
    if (reminderSoundFile_.isEmpty())
        reminderSoundFile_ = QString::fromLatin1(kDefaultSound);
    if (announcementSoundFile_.isEmpty())
        announcementSoundFile_ = QString::fromLatin1(kDefaultSound);
}

void ClockModel::playSound(const QString& path) {
    sound_.setStreamName(QString::fromLatin1(kTestStream));
    playAlarmSound(sound_, path);
    warmUpUsed();
}

// A sound that could not be played is told at once; a sound stopped by a
// request to end the program is not a failure.
void ClockModel::playAlarm(AlarmKind kind, const QString& path) {
    if (soundsEnded_)
        return;
    sound_.setStreamName(QString::fromLatin1(kind == AlarmKind::Reminder ? kReminderStream : kAnnouncementStream));
    playAlarmSound(sound_, path);
    warmUpUsed();
    if (alarmSoundStopping())
        return;
    const QString why = sound_.lastProblem();
    if (!why.isEmpty())
        emit alarmSoundFailed(kind, path, why);
}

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
    warmUpSound();
}

void ClockModel::warmUpSound() {
    // Starting the sound helper and sending it the warm-up takes some
    // milliseconds: they go into the main tick of the second's later half,
    // which shows no new second, so that the tick that does is painted at
    // once. One of the two main ticks of every second falls there.
    const QDateTime now = clock_.now();
    if (now.time().msec() < 500)
        return;
    const std::optional<QDateTime> reminderStart =
        reminder_->isRunning() && options_.reminderSound() ? std::optional(reminder_->startTime()) : std::nullopt;
    const std::optional<SoundDueSoon> due = soundDueSoon(now, reminderStart, options_.announcementSound());
    if (!due) {
        if (warmPath_) {
            sound_.release();
            warmPath_.reset();
        }
        return;
    }
    const bool reminder = due->kind == SoundDueSoon::Reminder;
    const QString& path = reminder ? reminderSoundFile_ : announcementSoundFile_;
    // In the alarm's own second with nothing warm, its sound has used the
    // warm-up already (or is too close to gain from one).
    if (warmPath_ == path || (due->inThisSecond && !warmPath_))
        return;
    sound_.setStreamName(QString::fromLatin1(reminder ? kReminderStream : kAnnouncementStream));
    sound_.prepare(path);
    warmPath_ = path;
}

// The sound holds the handler on purpose: the caption stays in view until it
// ends, and no timer acts meanwhile. A request to end the program stops the
// sound, and then nothing more happens here: no flash before the program ends.
void ClockModel::reminderAlarm() {
    emit alarmFired(AlarmKind::Reminder);
    if (options_.reminderSound()) {
        emit captionShown(QString::fromLatin1(kReminderCaption));
        playAlarm(AlarmKind::Reminder, reminderSoundFile_);
        if (alarmSoundStopping())
            return;
        titleText_ = QString::fromLatin1(kTitle);
    }
    if (options_.silentAlarm())
        titleText_ = QString::fromLatin1(kReminderCaption);
    emit silentAlarmDue();
}

void ClockModel::announcementAlarm() {
    emit alarmFired(AlarmKind::Announcement);
    emit captionShown(QString::fromLatin1(kAnnouncementCaption));
    playAlarm(AlarmKind::Announcement, announcementSoundFile_);
    if (alarmSoundStopping())
        return;
    emit captionShown(titleText_);
    emit silentAlarmDue();
}

} // namespace lumetick
