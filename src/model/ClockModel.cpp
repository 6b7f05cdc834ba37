// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ClockModel.h"

#include "system/AlarmPlayer.h"
#include "system/Clock.h"
#include "model/LocalClockText.h"
#include "model/SoundWarmUp.h"

#include <algorithm>
#include <utility>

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

ClockModel::ClockModel(const Clock& clock, TimerFactory& timers, AlarmPlayer& sound, QObject* parent)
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
    connect(&sound_, &AlarmPlayer::finished, this, &ClockModel::soundFinished);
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
    if (sounding_ && !caption_.isEmpty())
        return caption_;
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

void ClockModel::setAlarmVolume(AlarmKind kind, int percent) {
    const int v = std::clamp(percent, 0, SoundOutput::kFullVolume);
    (kind == AlarmKind::Reminder ? soundOutput_.reminderVolume : soundOutput_.announcementVolume) = v;
}

int ClockModel::alarmVolume(AlarmKind kind) const {
    return kind == AlarmKind::Reminder ? soundOutput_.reminderPercent() : soundOutput_.announcementPercent();
}

void ClockModel::testAlarmSound(AlarmKind kind) {
    if (sounding_ || soundsEnded_)
        return;
    const QString path = kind == AlarmKind::Reminder ? reminderSoundFile_ : announcementSoundFile_;
    startSound(kind, kTestStream, path, QString(), [](const QString&) {});
}

void ClockModel::endSounds() {
    soundsEnded_ = true;
    afterSound_ = {};
    if (sounding_)
        sound_.stop();
}

void ClockModel::holdAlarmTimers(bool held) {
    // Released in the order they were made: ticks that fell due together
    // fire in that order, as always.
    reminder_->timer().setHeld(held);
    announcement_->soundTimer().setHeld(held);
    announcement_->silentTimer().setHeld(held);
}

void ClockModel::startSound(AlarmKind kind, const char* stream, const QString& path, const QString& caption,
                            std::function<void(const QString& problem)> after) {
    if (soundsEnded_) {
        after(QString());
        return;
    }
    sounding_ = true;
    caption_ = caption;
    afterSound_ = std::move(after);
    holdAlarmTimers(true);
    emit soundingChanged(true);
    if (!caption.isEmpty())
        emit captionShown(caption);
    sound_.setStreamName(QString::fromLatin1(stream));
    sound_.setOutput(soundOutput_.deviceName(), alarmVolume(kind));
    dropPlayAheadUnlessDue();
    sound_.play(path);
    warmUpUsed();
}

void ClockModel::soundFinished(const QString& problem) {
    if (!sounding_)
        return;
    sounding_ = false;
    caption_.clear();
    const std::function<void(const QString&)> after = std::exchange(afterSound_, {});
    if (soundsEnded_)
        return;
    if (after)
        after(problem);
    // The caption has gone: the title rule shows what is now, as the main
    // tick would.
    emit titleRuleDue();
    holdAlarmTimers(false);
    emit soundingChanged(false);
}

// A sound stopped by a request to end the program is not a failure, and is
// not told: nothing of its alarm follows.
void ClockModel::tellSoundProblem(AlarmKind kind, const QString& path, const QString& problem) {
    if (!problem.isEmpty())
        emit alarmSoundFailed(kind, path, problem);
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
    // The player is busy with the sound; the next warm-up comes after it.
    if (sounding_)
        return;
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
            warmUpUsed();
        }
        return;
    }
    const bool reminder = due->kind == SoundDueSoon::Reminder;
    const QString& path = reminder ? reminderSoundFile_ : announcementSoundFile_;
    // In the alarm's own second with nothing warm, its sound has used the
    // warm-up already (or is too close to gain from one).
    if (warmPath_ == path || (due->inThisSecond && !warmPath_)) {
        if (warmPath_ == path && !due->inThisSecond)
            sendPlayAhead(path, now.addMSecs(due->inMs), due->inMs);
        return;
    }
    sound_.setStreamName(QString::fromLatin1(reminder ? kReminderStream : kAnnouncementStream));
    sound_.setOutput(soundOutput_.deviceName(), alarmVolume(reminder ? AlarmKind::Reminder : AlarmKind::Announcement));
    sound_.prepare(path);
    warmPath_ = path;
    aheadAt_.reset();
    if (!due->inThisSecond)
        sendPlayAhead(path, now.addMSecs(due->inMs), due->inMs);
}

void ClockModel::sendPlayAhead(const QString& path, const QDateTime& at, qint64 inMs) {
    if (aheadAt_ == at)
        return;
    aheadAt_ = at;
    sound_.playAhead(path, inMs);
}

void ClockModel::dropPlayAheadUnlessDue() {
    if (!aheadAt_)
        return;
    const qint64 sinceMs = aheadAt_->msecsTo(clock_.now());
    if (sinceMs >= 0 && sinceMs < 1000)
        return;
    sound_.release();
    warmUpUsed();
}

// The sound plays beside the clock, and the rest of the alarm follows its
// end: the caption stays in view until then, and the alarm timers are held
// meanwhile. A request to end the program stops the sound, and then nothing
// more happens here: no flash before the program ends.
void ClockModel::reminderAlarm() {
    emit alarmFired(AlarmKind::Reminder);
    if (!options_.reminderSound()) {
        if (options_.silentAlarm())
            titleText_ = QString::fromLatin1(kReminderCaption);
        emit silentAlarmDue();
        return;
    }
    const QString path = reminderSoundFile_;
    startSound(AlarmKind::Reminder, kReminderStream, path, QString::fromLatin1(kReminderCaption), [this, path](const QString& problem) {
        tellSoundProblem(AlarmKind::Reminder, path, problem);
        titleText_ = QString::fromLatin1(kTitle);
        if (options_.silentAlarm())
            titleText_ = QString::fromLatin1(kReminderCaption);
        emit silentAlarmDue();
    });
}

void ClockModel::announcementAlarm() {
    // The main tick's first sound of the second, while another sound still
    // plays: tmrWWV, held meanwhile, plays it after that one.
    if (sounding_)
        return;
    emit alarmFired(AlarmKind::Announcement);
    const QString path = announcementSoundFile_;
    startSound(AlarmKind::Announcement, kAnnouncementStream, path, QString::fromLatin1(kAnnouncementCaption),
               [this, path](const QString& problem) {
                   tellSoundProblem(AlarmKind::Announcement, path, problem);
                   emit captionShown(titleText_);
                   emit silentAlarmDue();
               });
}

} // namespace lumetick
