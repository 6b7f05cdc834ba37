// SPDX-License-Identifier: GPL-3.0-or-later
// While an alarm sound plays, the program waits for it: keys wait until it
// is over, and a request to end the program stops it at once and closes
// right after the handler that played it.

#include "support/TestPlatform.h"
#include "ui/ClickLabel.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace lumetick::test {
namespace {

QDateTime at(int h, int m, int s) { return QDateTime(QDate(2026, 12, 12), QTime(h, m, s)); }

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

TEST(SoundEnding, AnEndRequestStopsTheSoundAndTheCloseSequenceRunsAfterItsHandler) {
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
        bool savedDuringSound = true;
        h.sound.duringSound = [&] {
            c.request(f);
            endsDuringSound = h.windows.endCount;
            savedDuringSound = h.hasStored(QStringLiteral("mnuItemID"));
        };

        h.runUntil(QTime(10, 17, 5));

        ASSERT_EQ(h.sound.played.size(), 1u) << "no sound after the request: " << soundTimes(h.sound.played);
        EXPECT_EQ(h.sound.played[0].title, QStringLiteral("WWV Announcement"));
        EXPECT_TRUE(h.sound.played[0].interrupted);
        EXPECT_EQ(endsDuringSound, 0) << "the end ran inside the sound";
        EXPECT_FALSE(savedDuringSound) << "the settings were saved inside the sound";
        EXPECT_EQ(flash.count, 0) << "the window flashed on its way out";
        EXPECT_EQ(h.windows.endCount, 0) << "the end waits for the event loop";

        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("mnuItemID")), QStringLiteral("False"));
        EXPECT_EQ(h.stored(QStringLiteral("TimeZone")), QStringLiteral("7"));
        EXPECT_EQ(h.hasStored(QStringLiteral("WWVAlarm")), c.savesAlarmFiles);
    }
}

TEST(SoundEnding, KeysPressedDuringASoundActAfterItInTheirOrder) {
    Harness h(at(10, 16, 50));
    MainWindow& f = h.startWithZone(7);
    QApplication::setActiveWindow(&f);
    std::vector<QString> acted;
    for (QAction* a : {action(f, "mnuItemID"), action(f, "mnuItemSilent"), action(f, "mnuItemStartStop")})
        QObject::connect(a, &QAction::triggered, [&acted, a] { acted.push_back(a->objectName()); });
    std::vector<QString> actedDuringSound{QStringLiteral("<not run>")};
    h.sound.duringSound = [&] {
        QTest::keyClick(&f, Qt::Key_F3);
        QTest::keyClick(&f, Qt::Key_F5);
        QTest::keyClick(&f, Qt::Key_F2);
        actedDuringSound = acted;
    };

    h.runUntil(QTime(10, 17, 0));
    ASSERT_EQ(h.sound.played.size(), 1u);
    EXPECT_FALSE(h.sound.played[0].interrupted);
    EXPECT_TRUE(actedDuringSound.empty());
    EXPECT_TRUE(acted.empty()) << "keys acted before the event loop took them";

    QCoreApplication::sendPostedEvents();

    const std::vector<QString> inOrder{QStringLiteral("mnuItemID"), QStringLiteral("mnuItemStartStop"),
                                       QStringLiteral("mnuItemSilent")};
    EXPECT_EQ(acted, inOrder);
    EXPECT_FALSE(action(f, "mnuItemID")->isChecked());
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
