// SPDX-License-Identifier: GPL-3.0-or-later
// The hh:16:59 announcement carried out by the model alone: the sound at the
// second's start, its event, the caption while it plays, the alarm timers
// held meanwhile and the clock going on.
#include "support/ModelHarness.h"

using namespace lumetick;
using namespace lumetick::test;

namespace {
QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms)); }
} // namespace

TEST(ModelAnnouncement, SoundsAtItsSecondWithItsCaptionAndTimersHeld) {
    ModelHarness h(at(10, 16, 58));
    h.sound.lengthMs = 600;
    h.start();
    // Halfway through the first sound: what is held, what goes on.
    struct Seen {
        bool soundTimerHeld = false;
        bool reminderTimerHeld = false;
        bool silentTimerHeld = false;
        bool mainTimerHeld = true;
        bool sounding = false;
    } seen;
    h.scheduler.at(at(10, 16, 59, 300).toMSecsSinceEpoch(), [&] {
        seen = {h.model.announcement().soundTimer().isHeld(), h.model.reminder().timer().isHeld(),
                h.model.announcement().silentTimer().isHeld(), h.model.mainTimer().isHeld(), h.model.sounding()};
    });
    h.runUntil(QTime(10, 17, 2));

    // The main tick at hh:16:59.000 sounds it; tmrWWV's tick held meanwhile
    // fires once after the sound, still in the second, and sounds it again.
    ASSERT_EQ(h.sound.sounds.size(), 2u);
    EXPECT_EQ(h.sound.sounds[0].at, at(10, 16, 59));
    EXPECT_EQ(h.sound.sounds[0].stream, QStringLiteral("Time-signal announcement"));
    EXPECT_EQ(h.sound.sounds[1].at, at(10, 16, 59, 600));
    EXPECT_TRUE(seen.sounding);
    EXPECT_TRUE(seen.soundTimerHeld);
    EXPECT_TRUE(seen.reminderTimerHeld);
    EXPECT_TRUE(seen.silentTimerHeld);
    EXPECT_FALSE(seen.mainTimerHeld) << "Timer1 goes on during a sound";

    // Each sound's alarm, as it falls due; the flash once the last is over.
    ASSERT_EQ(h.alarms.size(), 4u);
    for (int i : {0, 2}) {
        const AlarmEvent& e = h.alarms[i].event;
        EXPECT_EQ(e.kind, AlarmKind::Announcement);
        EXPECT_TRUE(e.attention);
        EXPECT_TRUE(e.notify);
        EXPECT_FALSE(e.flash);
        EXPECT_EQ(e.localText, QStringLiteral("10:16:59"));
    }
    EXPECT_EQ(h.alarms[0].event.moment, at(10, 16, 59));
    EXPECT_EQ(h.alarms[2].event.moment, at(10, 16, 59, 600));
    for (int i : {1, 3}) {
        EXPECT_TRUE(h.alarms[i].event.flash);
        EXPECT_FALSE(h.alarms[i].event.attention);
    }
    EXPECT_EQ(h.alarms[3].at, at(10, 17, 0, 200));

    // The caption in both titles for the whole of each sound: at each
    // start and at every main tick meanwhile (59.000 and 59.500; 59.600,
    // 17:00.000); the title text between the sounds and after them.
    std::vector<QDateTime> captions;
    for (const TitlesSent& t : h.titles) {
        if (!t.sounding)
            continue;
        captions.push_back(t.at);
        EXPECT_EQ(t.normal, QStringLiteral("WWV Announcement")) << t.at.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(t.minimized, QStringLiteral("WWV Announcement"));
    }
    EXPECT_EQ(captions, (std::vector<QDateTime>{at(10, 16, 59), at(10, 16, 59), at(10, 16, 59, 500),
                                                at(10, 16, 59, 600), at(10, 17, 0)}));
    EXPECT_EQ(h.titlesAt(at(10, 17, 0, 200))->normal, QStringLiteral("Lumetick"));
    EXPECT_EQ(h.titles.back().minimized, QStringLiteral("10:17 Zulu"));

    // The local clock showed the true time through the sounds.
    bool sawSecondZero = false;
    for (const auto& [when, text] : h.localTimes)
        if (when == at(10, 17, 0))
            sawSecondZero = text == QStringLiteral("10:17:00");
    EXPECT_TRUE(sawSecondZero) << "the clock went on at 10:17:00, while the second sound played";
}

// The announcement's option command starts and stops tmrWWV; the settings
// and the defaults set the option alone.
TEST(ModelAnnouncement, TheSoundOptionCommandRunsTmrWwv) {
    ModelHarness h(at(10, 0, 0));
    h.start();
    Timer& wwv = h.model.announcement().soundTimer();
    EXPECT_FALSE(wwv.isEnabled());
    h.model.setAnnouncementSound(true);
    EXPECT_TRUE(wwv.isEnabled());
    h.model.setAnnouncementSound(false);
    EXPECT_FALSE(wwv.isEnabled());
    EXPECT_FALSE(h.model.options().announcementSound());
    h.model.restoreDefaults();
    EXPECT_TRUE(h.model.options().announcementSound());
    EXPECT_FALSE(wwv.isEnabled()) << "Restore Defaults runs no command";
    SettingsRecord r = h.model.settings();
    r.announcementSound = false;
    h.model.applySettings(r);
    h.model.setAnnouncementSound(true);
    r.announcementSound = false;
    h.model.applySettings(r);
    EXPECT_TRUE(wwv.isEnabled()) << "applying settings runs no command";
}

// Both save points go through the store the model was given; the window's
// place and view come with the main one; the close writes both at once.
TEST(ModelSettings, SavePointsWriteThroughTheStore) {
    ModelHarness h(at(10, 0, 0));
    h.start();
    h.model.setSilentAlarm(false);
    ASSERT_TRUE(h.model.saveAlarmFiles());
    ASSERT_EQ(h.settings.writes.size(), 1u);
    EXPECT_EQ(h.settings.writes[0].front(), std::make_pair(QStringLiteral("IDAlarm"), QStringLiteral("default.wav")));
    ASSERT_TRUE(h.model.saveMainSettings({1200.0, 300.0, std::nullopt}));
    const QMap<QString, QString> stored = h.settings.values.value(QStringLiteral("Lumetick/Options"));
    EXPECT_EQ(stored.value(QStringLiteral("PositionTop")), QStringLiteral("1200"));
    EXPECT_EQ(stored.value(QStringLiteral("mnuItemSilent")), QStringLiteral("False"));
    EXPECT_FALSE(stored.contains(QStringLiteral("mnuItemLargeClock")));
    h.settings.failWrites = true;
    const std::optional<SettingsProblem> problem = h.model.saveAll({});
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->reason, QStringLiteral("the test refuses writes"));
    // The close's save: both save points' keys in one write of the store.
    ASSERT_EQ(h.settings.writes.size(), 3u);
    QStringList keys;
    for (const auto& [key, value] : h.settings.writes[2])
        keys << key;
    EXPECT_TRUE(keys.contains(QStringLiteral("IDAlarm")) && keys.contains(QStringLiteral("mnuItemSilent")))
        << keys.join(QLatin1Char(' ')).toStdString();
}
