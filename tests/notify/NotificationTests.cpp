// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications of the alarms, sent over a private session bus to a
// stand-in of the notification service that records what it receives.

#include "PrivateSessionBus.h"

#include "support/TestPlatform.h"
#include "ui/AlarmNotifier.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumetick::test {
namespace {

QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s)); }

std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

class Notifications : public ::testing::Test {
protected:
    void SetUp() override {
        if (PrivateSessionBus::executable().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (package dbus-daemon; scripts/install-deps test installs it)";
        ASSERT_TRUE(bus_.start()) << bus_.error().toStdString();
    }

    // A program whose clock stands just before the announcement at 10:16:59.
    MainWindow& startBeforeAnnouncement(Harness& h) {
        h.clock.set(at(10, 16, 50));
        return h.startWithZone();
    }
    // Runs until the hour's announcement is over.
    static void runAnnouncement(Harness& h) { h.runUntil(QTime(10, 17, 5)); }
    // Starts the reminder and runs through its first alarm.
    static void runReminder(Harness& h) {
        h.model().reminder().toggle();
        h.runFor(11 * 60 * 1000);
    }

    PrivateSessionBus bus_;
};

QString urgencyType(const QJsonObject& n) { return n[QStringLiteral("hints")][QStringLiteral("urgency")][QStringLiteral("type")].toString(); }
int urgency(const QJsonObject& n) { return n[QStringLiteral("hints")][QStringLiteral("urgency")][QStringLiteral("value")].toInt(-1); }

TEST_F(Notifications, EachAlarmFormIsToldWithItsTitleTimeIconAndUrgency) {
    ASSERT_TRUE(bus_.startNotificationService()) << bus_.error().toStdString();
    struct Case {
        const char* name;
        bool reminder;          // the reminder's alarm, else the announcement's
        bool sound;             // the alarm's sound option
        const char* summary;
        int urgency;
        const char* bodyStart;
    } cases[] = {
        {"announcement with its sound", false, true, "Time-signal announcement", 0, "At 10:16:59"},
        {"announcement, silent form", false, false, "Time-signal announcement", 0, "At 10:16:59"},
        {"station ID with its sound", true, true, "Station ID due", 1, "At 10:"},
        {"station ID, silent form", true, false, "Station ID due", 1, "At 10:"},
    };
    std::size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.reminder) {
            // Well before the hour's announcement.
            h.startWithZone();
            h.model().options().setReminderSound(c.sound);
            h.model().options().setSilentAlarm(!c.sound);
            runReminder(h);
        } else {
            startBeforeAnnouncement(h);
            h.model().options().setAnnouncementSound(c.sound);
            h.model().announcement().setSoundTimerEnabled(c.sound);
            runAnnouncement(h);
        }
        const auto calls = bus_.waitForNotifications(seen + 1);
        ASSERT_EQ(calls.size(), seen + 1) << "one notification for the alarm";
        const QJsonObject n = calls.back();
        seen = calls.size();
        EXPECT_EQ(n[QStringLiteral("app_name")].toString(), QStringLiteral("Lumetick")) << text(n);
        EXPECT_EQ(n[QStringLiteral("app_icon")].toString(), QStringLiteral("org.lumetick.Lumetick"));
        EXPECT_EQ(n[QStringLiteral("summary")].toString(), QString::fromLatin1(c.summary));
        EXPECT_TRUE(n[QStringLiteral("body")].toString().startsWith(QString::fromLatin1(c.bodyStart))) << text(n);
        EXPECT_EQ(urgencyType(n), QStringLiteral("uchar")) << "the urgency hint is a byte: " << text(n);
        EXPECT_EQ(urgency(n), c.urgency) << text(n);
        EXPECT_EQ(n[QStringLiteral("replaces_id")].toInt(-1), 0);
        EXPECT_EQ(h.sound.played.size(), c.sound ? 1u : 0u);
    }
}

TEST_F(Notifications, TheOptionSwitchesThemOffAndIsSaved) {
    ASSERT_TRUE(bus_.startNotificationService()) << bus_.error().toStdString();
    Harness h;
    h.store(QStringLiteral("mnuItemNotify"), QStringLiteral("False"));
    MainWindow& f = startBeforeAnnouncement(h);
    QAction* item = action(f, "mnuItemNotify");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(h.model().options().notify());
    // The announcement with the option off, then the reminder with it on:
    // only the reminder is told.
    runAnnouncement(h);
    ASSERT_EQ(h.sound.played.size(), 1u) << "the announcement sounded";
    item->trigger();
    EXPECT_TRUE(h.model().options().notify());
    h.model().options().setAnnouncementSound(false);
    h.model().announcement().setSoundTimerEnabled(false);
    runReminder(h);
    const auto calls = bus_.waitForNotifications(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][QStringLiteral("summary")].toString(), QStringLiteral("Station ID due"));
    item->trigger();
    f.exitProgram();
    EXPECT_EQ(h.stored(QStringLiteral("mnuItemNotify")), QStringLiteral("False"));
}

TEST_F(Notifications, ASoundThatCannotBePlayedIsToldInTheNotification) {
    ASSERT_TRUE(bus_.startNotificationService()) << bus_.error().toStdString();
    Harness h;
    startBeforeAnnouncement(h);
    h.model().setAnnouncementSoundFile(QStringLiteral("/gone/hourly.wav"));
    h.sound.problem = QStringLiteral("the file does not exist");
    // Without the flash, whose paced states would take the rest of the
    // second, the timer acts again within it.
    h.model().setSilentAlarm(false);
    runAnnouncement(h);
    const auto calls = bus_.waitForNotifications(1);
    ASSERT_EQ(calls.size(), 1u) << "one notification, the sound's fate in it: " << text(calls.back());
    EXPECT_EQ(calls[0][QStringLiteral("body")].toString(),
              QStringLiteral("At 10:16:59\nThe alarm sound could not be played: hourly.wav: the file does not exist"));
    // A sound that returns at once leaves the announcement's timer to act
    // again in its second: each try is the same alarm, told once above.
    ASSERT_GE(h.sound.played.size(), 2u);
    for (const PlayedSound& p : h.sound.played)
        EXPECT_EQ(p.stream, QStringLiteral("Time-signal announcement"));
}

// No service owns the name: the alarm runs as ever and nothing is told; a
// service that comes later hears of the next alarm.
TEST_F(Notifications, WithoutAServiceNothingHappensAndALaterServiceIsTold) {
    Harness h;
    startBeforeAnnouncement(h);
    h.model().options().setReminderSound(true);
    runAnnouncement(h);
    pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    ASSERT_EQ(h.sound.played.size(), 1u);
    EXPECT_EQ(h.sound.played[0].title, QStringLiteral("WWV Announcement"));
    ASSERT_TRUE(bus_.startNotificationService()) << bus_.error().toStdString();
    h.model().options().setAnnouncementSound(false);
    h.model().announcement().setSoundTimerEnabled(false);
    runReminder(h);
    const auto calls = bus_.waitForNotifications(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][QStringLiteral("summary")].toString(), QStringLiteral("Station ID due"));
    EXPECT_EQ(h.sound.played.back().stream, QStringLiteral("ID reminder"));
}

} // namespace
} // namespace lumetick::test
