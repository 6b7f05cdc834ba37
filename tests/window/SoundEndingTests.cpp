// SPDX-License-Identifier: GPL-3.0-or-later
// While an alarm sound plays the clocks go on: the UTC and local clocks show
// the true time every second, the alarm's caption stays the title whatever
// happens to the window, the alarm timers wait and fire once afterwards,
// and the window's commands wait and run after the sound in their order.
// A request to end the program is never held: it stops the sound and ends
// the program at once.

#include "support/TestPlatform.h"
#include "ui/ClickLabel.h"

#include "model/LocalClockText.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace lumetick::test {
namespace {

QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s, ms)); }

// Counts the window's state changes: the silent alarm's flash.
class StateChanges final : public QObject {
public:
    explicit StateChanges(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::WindowStateChange)
            ++count;
        return false;
    }
    int count = 0;
};

// Counts each timer's ticks by the moment they fire, and passes everything
// on to the harness's wake-hint watch.
class TickLog final : public TickWatch {
public:
    TickLog(VirtualScheduler& scheduler, TickWatch* next) : scheduler_(scheduler), next_(next) {}
    void armed(VirtualTimer& t) override { next_->armed(t); }
    void hintChanged(VirtualTimer& t) override { next_->hintChanged(t); }
    void beforeTick(VirtualTimer& t) override {
        ticks[&t].push_back(scheduler_.nowMs());
        next_->beforeTick(t);
    }
    void afterTick(VirtualTimer& t) override { next_->afterTick(t); }
    // The ticks of `t` in [fromMs, toMs).
    int between(const Timer& t, qint64 fromMs, qint64 toMs) const {
        int n = 0;
        const auto found = ticks.find(static_cast<const VirtualTimer*>(&t));
        if (found != ticks.end())
            for (qint64 ms : found->second)
                n += ms >= fromMs && ms < toMs;
        return n;
    }
    std::map<const VirtualTimer*, std::vector<qint64>> ticks;

private:
    VirtualScheduler& scheduler_;
    TickWatch* next_;
};

TEST(SoundEnding, TheClocksShowTheTrueTimeEverySecondOfASound) {
    Harness h(at(10, 16, 50));
    MainWindow& f = h.startWithZone(13);
    action(f, "mnuItemWWV")->setChecked(true);
    action(f, "mnuItemSilent")->setChecked(false);
    h.sound.lengthMs = 5000;
    h.runUntil(QTime(10, 16, 59, 100));
    // The UTC clock shows hours and minutes: its minute changes at 17:00.
    const QString utcBefore = label(f, "lblUTCTime")->text();
    int secondsChecked = 0;
    // From :59.0 to :04.0: look 100 ms into each second.
    const qint64 from = h.scheduler.nowMs();
    for (qint64 at = from + 1000; at < from + 5000; at += 1000) {
        h.scheduler.runUntil(QDateTime::fromMSecsSinceEpoch(at));
        ASSERT_TRUE(h.model().sounding()) << "the sound is over before " << h.clock.now().toString().toStdString();
        const QDateTime now = h.clock.now();
        EXPECT_EQ(label(f, "lblLocalTime")->text(), localClockText(now.time())) << now.toString().toStdString();
        EXPECT_NE(label(f, "lblUTCTime")->text(), utcBefore) << now.toString().toStdString();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("WWV Announcement"));
        ++secondsChecked;
    }
    EXPECT_EQ(secondsChecked, 4);
    ASSERT_EQ(h.sound.played.size(), 1u);
}

// The window manager restores, minimizes, maximizes or resizes the window
// while the sound plays (a second start brings it forward): the caption
// stays for the whole sound, then the title rule takes over again.
TEST(SoundEnding, TheCaptionSurvivesAnyChangeOfTheWindowDuringTheSound) {
    struct Case {
        const char* name;
        Qt::WindowStates before;
        std::function<void(MainWindow&)> change;
    } cases[] = {
        {"restored from minimized", Qt::WindowMinimized, [](MainWindow& f) { f.setWindowState(Qt::WindowNoState); }},
        {"minimized", Qt::WindowNoState, [](MainWindow& f) { f.setWindowState(Qt::WindowMinimized); }},
        {"maximized", Qt::WindowNoState, [](MainWindow& f) { f.setWindowState(Qt::WindowMaximized); }},
        {"resized", Qt::WindowNoState, [](MainWindow& f) { f.resize(f.width() + 40, f.height() + 20); }},
        {"raised", Qt::WindowMinimized,
         [](MainWindow& f) {
             f.showNormal();
             f.raise();
             f.activateWindow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(at(10, 16, 50));
        MainWindow& f = h.startWithZone(13);
        action(f, "mnuItemWWV")->setChecked(true);
        action(f, "mnuItemSilent")->setChecked(false);
        f.setWindowState(c.before);
        h.sound.lengthMs = 6000;
        QString titleAfterChange;
        h.sound.duringSound = [&] {
            c.change(f);
            titleAfterChange = f.windowTitle();
        };
        h.runUntil(QTime(10, 17, 3));
        ASSERT_EQ(h.sound.played.size(), 1u);
        EXPECT_EQ(titleAfterChange, QStringLiteral("WWV Announcement"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("WWV Announcement")) << "the caption went before the sound did";
        h.runUntil(QTime(10, 17, 6));
        EXPECT_FALSE(h.model().sounding());
        EXPECT_EQ(f.windowTitle(), f.windowState() & Qt::WindowMinimized ? QStringLiteral("10:17 Zulu")
                                                                          : QStringLiteral("Lumetick"));
    }
}

// tmrID waits through a 5 s announcement (no tick while it plays), fires
// once as it ends and then keeps its own pace; Timer1 never stops.
TEST(SoundEnding, TheAlarmTimersWaitAndFireOnceAfterTheSound) {
    Harness h(at(10, 16, 50));
    TickLog log(h.scheduler, &h.hintWatch);
    h.scheduler.setWatch(&log);
    MainWindow& f = h.startWithZone(13);
    action(f, "mnuItemWWV")->setChecked(true);
    action(f, "mnuItemSilent")->setChecked(false);
    h.sound.lengthMs = 5000;
    h.model().reminder().toggle();
    h.runUntil(QTime(10, 17, 10));
    ASSERT_EQ(h.sound.played.size(), 1u);
    const qint64 begun = h.sound.played[0].at.toMSecsSinceEpoch();
    const qint64 ended = begun + 5000;
    EXPECT_EQ(log.between(h.model().reminder().timer(), begun + 1, ended), 0) << "tmrID ticked during the sound";
    EXPECT_EQ(log.between(h.model().reminder().timer(), ended, ended + 1), 1) << "tmrID's tick after the sound";
    EXPECT_EQ(log.between(h.model().reminder().timer(), ended + 1, ended + 750), 0) << "a missed tick was made up";
    EXPECT_EQ(log.between(h.model().reminder().timer(), ended + 750, ended + 751), 1) << "its pace after the sound";
    EXPECT_EQ(log.between(h.model().announcement().soundTimer(), begun + 1, ended), 0) << "tmrWWV ticked";
    EXPECT_EQ(log.between(h.model().announcement().soundTimer(), ended, ended + 1), 1);
    EXPECT_GE(log.between(h.model().mainTimer(), begun, ended), 9) << "the main tick waited for the sound";
    h.scheduler.setWatch(&h.hintWatch);
}

TEST(SoundEnding, AnEndRequestStopsTheSoundAndEndsTheProgramAtOnce) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> request;
        bool savesAlarmFiles; // the close sequence does, Exit does not
    } cases[] = {
        {"close box, signal or end of session", [](MainWindow& f) { f.close(); }, true},
        {"File > Exit", [](MainWindow& f) { action(f, "mnuItemExit")->trigger(); }, false},
        {"F8", [](MainWindow& f) { QTest::keyClick(&f, Qt::Key_F8); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(at(10, 16, 50));
        MainWindow& f = h.startWithZone(7);
        QApplication::setActiveWindow(&f);
        action(f, "mnuItemID")->setChecked(false); // a change that the end must save
        action(f, "mnuItemSilent")->setChecked(true);
        StateChanges flash(&f);
        h.sound.lengthMs = 60000;
        int endsDuringSound = -1;
        bool savedDuringSound = false;
        h.sound.duringSound = [&] {
            c.request(f);
            endsDuringSound = h.windows.endCount;
            savedDuringSound = h.hasStored(QStringLiteral("mnuItemID"));
        };

        // The request comes half-way through the sound, at 10:17:29.
        h.runUntil(QTime(10, 17, 35));

        ASSERT_EQ(h.sound.played.size(), 1u) << "no sound after the request: " << soundTimes(h.sound.played);
        EXPECT_EQ(h.sound.played[0].title, QStringLiteral("WWV Announcement"));
        EXPECT_TRUE(h.sound.played[0].interrupted);
        EXPECT_EQ(endsDuringSound, 1) << "the end waited for the sound";
        EXPECT_TRUE(savedDuringSound);
        EXPECT_EQ(flash.count, 0) << "the window flashed on its way out";
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("mnuItemID")), QStringLiteral("False"));
        EXPECT_EQ(h.stored(QStringLiteral("TimeZone")), QStringLiteral("7"));
        EXPECT_EQ(h.hasStored(QStringLiteral("WWVAlarm")), c.savesAlarmFiles);
    }
}

// Keys and clicks on the window during the sound change nothing then (the
// options, their ticks, the reminder); after the sound they act in the order
// they came. A key pressed twice acts twice.
TEST(SoundEnding, CommandsGivenDuringASoundActAfterItInTheirOrder) {
    Harness h(at(10, 16, 50));
    MainWindow& f = h.startWithZone(7);
    QApplication::setActiveWindow(&f);
    action(f, "mnuItemSilent")->setChecked(false);
    action(f, "mnuItemNotify")->setChecked(false);
    std::vector<QString> acted;
    for (QAction* a : {action(f, "mnuItemID"), action(f, "mnuItemSilent"), action(f, "mnuItemStartStop"),
                       action(f, "mnuItemNotify")})
        QObject::connect(a, &QAction::triggered, [&h, &acted, a] {
            if (!h.model().sounding())
                acted.push_back(a->objectName());
        });
    struct Seen {
        bool reminderSound, silent, notify, running, idTicked, silentTicked;
        QString status;
    } during{};
    h.sound.duringSound = [&] {
        QTest::keyClick(&f, Qt::Key_F3);
        QTest::keyClick(&f, Qt::Key_F5);
        QTest::keyClick(&f, Qt::Key_F2);
        action(f, "mnuItemNotify")->trigger();
        action(f, "mnuItemNotify")->trigger();
        const Options& o = h.model().options();
        during = {o.reminderSound(), o.silentAlarm(), o.notify(), h.model().reminder().isRunning(),
                  action(f, "mnuItemID")->isChecked(), action(f, "mnuItemSilent")->isChecked(),
                  label(f, "lblIDStatus")->text()};
    };

    h.runUntil(QTime(10, 17, 2));
    ASSERT_EQ(h.sound.played.size(), 1u);
    EXPECT_FALSE(h.sound.played[0].interrupted);
    EXPECT_FALSE(h.model().sounding());
    EXPECT_TRUE(during.reminderSound);
    EXPECT_FALSE(during.silent);
    EXPECT_FALSE(during.notify);
    EXPECT_FALSE(during.running);
    EXPECT_TRUE(during.idTicked) << "the tick moved before its command ran";
    EXPECT_FALSE(during.silentTicked);
    EXPECT_EQ(during.status, QStringLiteral("Start QSO"));

    QCoreApplication::sendPostedEvents();

    const std::vector<QString> inOrder{QStringLiteral("mnuItemID"), QStringLiteral("mnuItemStartStop"),
                                       QStringLiteral("mnuItemSilent"), QStringLiteral("mnuItemNotify"),
                                       QStringLiteral("mnuItemNotify")};
    EXPECT_EQ(acted, inOrder);
    EXPECT_FALSE(h.model().options().reminderSound());
    EXPECT_FALSE(action(f, "mnuItemID")->isChecked());
    EXPECT_TRUE(h.model().options().silentAlarm());
    EXPECT_TRUE(action(f, "mnuItemSilent")->isChecked());
    EXPECT_FALSE(h.model().options().notify()) << "pressed twice: back as it was";
    EXPECT_FALSE(action(f, "mnuItemNotify")->isChecked());
    EXPECT_TRUE(h.model().reminder().isRunning());
    EXPECT_EQ(label(f, "lblIDStatus")->text(), QStringLiteral("Stop QSO"));
    EXPECT_EQ(h.windows.endCount, 0);
}

// Once the close sequence has run, the event loop still finishes what is
// due with it: an alarm timer that falls due then starts no sound, which
// nothing could stop any more (a later request to end finds the program
// already ended) and which would hold the end for its whole length.
TEST(SoundEnding, NoSoundStartsAfterTheCloseSequence) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> request;
    } cases[] = {
        {"close box, signal or end of session", [](MainWindow& f) { f.close(); }},
        {"File > Exit", [](MainWindow& f) { action(f, "mnuItemExit")->trigger(); }},
        {"the display lost", [](MainWindow& f) { f.saveBeforeForcedExit(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(at(10, 16, 50));
        MainWindow& f = h.startWithZone(7);
        h.sound.lengthMs = 60000;
        h.runUntil(QTime(10, 16, 58));
        c.request(f);
        h.runUntil(QTime(10, 17, 2));
        EXPECT_TRUE(h.sound.played.empty()) << "sounds after the end: " << soundTimes(h.sound.played);
    }
}

} // namespace
} // namespace lumetick::test
