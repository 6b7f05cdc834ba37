// SPDX-License-Identifier: GPL-3.0-or-later
// The zone dialog with its zone timers: its looks, the restoration of the
// stored zone at start-up, the first-start prompt, choosing a zone, the ways
// of leaving the dialog, and the UTC clock that the zone timers write.
#include "support/TestPlatform.h"

#include "model/UtcClock.h"
#include "ui/ClickLabel.h"
#include "ui/Colors.h"
#include "ui/OtherWindows.h"
#include "ui/ZoneDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
const QDateTime kStart(QDate(2026, 12, 12), QTime(10, 0, 0));
const QString kPrompt = QStringLiteral("Select a time zone...");
const QString kMustSelect = QStringLiteral("You must select a Time Zone");
const QString kNoneSelected = QStringLiteral("None Selected");

QRect twipsRect(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }

// The dialog as the Time Zone command finds it: made on first use, after
// the start-up it shows the state of.
ZoneDialog& dialogOf(MainWindow& f) { return *f.findChild<OtherWindows*>()->zoneDialog(); }

// The zone timer that runs, under the name of its zone's timer; one zone
// timer serves every zone.
QStringList runningZoneTimers(ZoneClock& zone) {
    if (!zone.timer().isEnabled() || !zone.zone())
        return {};
    return {QString::fromLatin1(ZoneTable[*zone.zone()].TimerName)};
}

QString name(int zone) { return QString::fromLatin1(ZoneTable[zone].TimerName); }
QString description(int zone) { return QString::fromLatin1(ZoneTable[zone].Description); }

// Chooses entry k of the combo box's list with the mouse, as a user does:
// open the list, click the entry.
void chooseWithMouse(QComboBox* combo, int k) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex index = view->model()->index(k, 0);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Opens the dialog from the menu with `script` running while it is open.
void openFromMenu(Harness& h, std::function<void(ZoneDialog&)> script) {
    h.windows.scripts.push_back([script](QWidget* w) { script(*static_cast<ZoneDialog*>(w)); });
    action(*h.form, "mnuItemTimeZone")->trigger();
}

QColor textColor(QWidget* w) { return w->palette().color(QPalette::WindowText); }

// A settings file that holds no zone and no FollowSystemZone key (one saved
// before the UTC clock could follow the system zone): the zone is fixed, and
// start-up asks for one. (With no file at all, a first start offers to follow
// the system zone instead; see the tests further down.)
void storeFileWithoutZone(Harness& h) { h.store("mnuItemSilent", "True"); }
} // namespace

TEST(ZoneDialog, LooksAsDesigned) {
    Harness h(kStart);
    MainWindow& f = h.startWithZone(13);
    ZoneDialog& d = dialogOf(f);
    EXPECT_EQ(d.objectName(), QStringLiteral("frmTZone"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Time Zone"));
    EXPECT_EQ(d.parentWidget(), &f);
    EXPECT_FALSE(d.isVisible());
    // Fixed single border: a close box, no minimize or maximize box, one size.
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Taller than the list, description and O&K alone by the tick box that
    // follows the system zone and the line that names that zone.
    // Wide enough for its title beside a window manager's buttons.
    EXPECT_EQ(d.geometry(), twipsRect(6075, 3795, 4095, 2640));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.minimumSize(), twipsRect(0, 0, 4095, 2640).size());
    EXPECT_EQ(d.windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}))
        << "16 and 32 pixels, each also drawn at 1.5 and 2 times for scaled screens";
    EXPECT_NE(d.windowIcon().cacheKey(), f.windowIcon().cacheKey());

    EXPECT_EQ(named<QComboBox>(d, "Combo1")->objectName(), QStringLiteral("Combo1"));
    EXPECT_EQ(named<QComboBox>(d, "Combo1")->geometry(), twipsRect(120, 120, 3855, 315));
    EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), kPrompt);
    ASSERT_EQ(named<QComboBox>(d, "Combo1")->count(), kZoneCount);
    for (int k = 0; k < kZoneCount; ++k)
        EXPECT_EQ(named<QComboBox>(d, "Combo1")->itemText(k), QString::fromLatin1(ZoneTable[k].ListText)) << k;

    EXPECT_EQ(named<QLabel>(d, "Label2")->objectName(), QStringLiteral("Label2"));
    EXPECT_EQ(named<QLabel>(d, "Label2")->text(), QStringLiteral("Current Time Zone"));
    EXPECT_EQ(named<QLabel>(d, "Label2")->geometry(), twipsRect(1140, 600, 1815, 255));
    EXPECT_EQ(named<QLabel>(d, "Label2")->alignment(), Qt::AlignCenter);
    EXPECT_EQ(named<QLabel>(d, "Label2")->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(textColor(named<QLabel>(d, "Label2")), QColor(0, 0, 255));
    EXPECT_EQ(named<QLabel>(d, "Label2")->font().families().value(0), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(named<QLabel>(d, "Label2")->font().pointSizeF(), 11.25);
    EXPECT_FALSE(named<QLabel>(d, "Label2")->font().bold());

    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->objectName(), QStringLiteral("lblTimeCalc"));
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->geometry(), twipsRect(120, 840, 3855, 255));
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->alignment(), Qt::AlignCenter);
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->frameShape(), QFrame::Box);
    // Red, in the shade that reads on the window's grey.
    EXPECT_EQ(textColor(named<QLabel>(d, "lblTimeCalc")),
              readableShade(QColor(255, 0, 0), d.palette().color(QPalette::Window)));
    EXPECT_NE(textColor(named<QLabel>(d, "lblTimeCalc")), QColor(255, 0, 0)) << "pure red reads at 3.5:1 only";
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_DOUBLE_EQ(named<QLabel>(d, "lblTimeCalc")->font().pointSizeF(), 8.25);
    EXPECT_TRUE(named<QLabel>(d, "lblTimeCalc")->font().bold());

    EXPECT_EQ(named<QPushButton>(d, "cmdOK")->objectName(), QStringLiteral("cmdOK"));
    EXPECT_EQ(named<QPushButton>(d, "cmdOK")->text(), QStringLiteral("O&K"));
    EXPECT_EQ(QKeySequence::mnemonic(named<QPushButton>(d, "cmdOK")->text()), QKeySequence(Qt::ALT | Qt::Key_K));
    EXPECT_EQ(named<QPushButton>(d, "cmdOK")->geometry(), twipsRect(1620, 2160, 855, 375));

    auto* follow = named<QCheckBox>(d, "chkFollowSystemZone");
    EXPECT_EQ(follow->text(), QStringLiteral("Follow the system time zone (daylight saving automatic)"));
    EXPECT_EQ(follow->geometry(), twipsRect(120, 1320, 3855, 420));
    EXPECT_FALSE(follow->isChecked()) << "a stored zone with no FollowSystemZone key keeps the fixed zone";
    // The caption wraps within the box: two lines fit its height.
    const QFontMetrics fm(follow->font());
    EXPECT_GT(fm.horizontalAdvance(follow->text()), follow->width() - 20) << "needs wrapping at all";
    EXPECT_LE(2 * fm.lineSpacing(), follow->height());

    EXPECT_EQ(h.model().zone().timer().interval(), 500);
}

// A start with a stored zone makes no dialog: the UTC clock runs from the
// model. The Time Zone command makes it, the same one comes back at the next
// showing, and after the shut-down the command makes none.
TEST(ZoneDialog, IsMadeWhenFirstShownAndKeptToTheEnd) {
    Harness h(kStart);
    MainWindow& f = h.startWithZone(13);
    EXPECT_EQ(f.findChild<ZoneDialog*>(), nullptr);
    h.runFor(2000);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), utcClockText(h.clock.now().time(), ZoneTable[13]));

    action(f, "mnuItemTimeZone")->trigger();
    QPointer<ZoneDialog> first = f.findChild<ZoneDialog*>();
    ASSERT_TRUE(first);
    EXPECT_EQ(named<QLabel>(*first, "lblTimeCalc")->text(), description(13));
    action(f, "mnuItemTimeZone")->trigger();
    EXPECT_EQ(f.findChildren<ZoneDialog*>().size(), 1);
    EXPECT_EQ(f.findChild<ZoneDialog*>(), first.data());
    EXPECT_EQ(h.windows.modalShown, (std::vector<QString>{QStringLiteral("frmTZone"), QStringLiteral("frmTZone")}));

    action(f, "mnuItemExit")->trigger();
    EXPECT_TRUE(first.isNull());
    action(f, "mnuItemTimeZone")->trigger();
    EXPECT_EQ(f.findChild<ZoneDialog*>(), nullptr);
    EXPECT_EQ(h.windows.modalShown.size(), 2u);
}

// A dialog created without a stored zone: the list, and nothing running.
TEST(ZoneDialog, IsCreatedHiddenWithNoTimerRunning) {
    Harness h(kStart);
    h.store("TimeZone", "abc");
    MainWindow& f = h.start();
    ZoneDialog& d = dialogOf(f);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(runningZoneTimers(h.model().zone()).isEmpty());
    EXPECT_TRUE(named<QLabel>(d, "lblTimeCalc")->text().isEmpty());
    EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), kPrompt);
}

// The stored zone text, as the start-up restores it.
TEST(ZoneDialog, StoredZoneTextsAtStartUp) {
    struct Case {
        const char* stored; // null: no key at all
        std::optional<int> zone;
        bool prompts;
        const char* descriptionAfterStart; // null: the zone's description
        const char* descriptionFromMenu;
    } cases[] = {
        {"8", 8, false, nullptr, nullptr},
        {"28", 28, false, nullptr, nullptr},
        {"0", 0, false, nullptr, nullptr},
        {"13", 13, false, nullptr, nullptr},
        {" 8", 8, false, nullptr, nullptr},
        {"08", 8, false, nullptr, nullptr},
        {"8.0", 8, false, nullptr, nullptr},
        {"29", {}, false, "", ""},
        {"-1", {}, false, "", ""},
        {"abc", {}, false, "", ""},
        {"8.5", {}, false, "", ""},
        {"", {}, true, "None Selected", "None Selected"},
        {nullptr, {}, true, "None Selected", "None Selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::string("\"") + c.stored + "\"" : std::string("no key"));
        Harness h(kStart);
        if (c.stored)
            h.store("TimeZone", c.stored);
        else
            storeFileWithoutZone(h);
        MainWindow& f = h.start();
        ZoneDialog& d = dialogOf(f);
        EXPECT_EQ(h.windows.modalShown.size(), c.prompts ? 1u : 0u);
        EXPECT_EQ(h.model().zone().timeZoneText(), c.stored ? QString::fromLatin1(c.stored) : QString());
        EXPECT_EQ(runningZoneTimers(h.model().zone()), c.zone ? QStringList{name(*c.zone)} : QStringList{});
        const QString expectedDescription =
            c.descriptionAfterStart ? QString::fromLatin1(c.descriptionAfterStart) : description(*c.zone);
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), expectedDescription);
        EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), kPrompt);

        // The UTC clock: the zone's time from the first tick on, or nothing.
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QString());
        h.runFor(2000);
        EXPECT_EQ(label(f, "lblUTCTime")->text(),
                  c.zone ? utcClockText(h.clock.now().time(), ZoneTable[*c.zone]) : QString());

        // Opened from the menu, the dialog shows what it kept.
        QString shown;
        openFromMenu(h, [&](ZoneDialog& dlg) {
            QCoreApplication::processEvents();
            shown = named<QLabel>(dlg, "lblTimeCalc")->text();
            QTest::mouseClick(named<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
        });
        const QString fromMenu =
            c.descriptionFromMenu ? QString::fromLatin1(c.descriptionFromMenu) : description(*c.zone);
        EXPECT_EQ(shown, fromMenu);
    }
}

TEST(ZoneDialog, TheUtcClockFollowsOneIntervalAfterTheTimerStarts) {
    Harness h(kStart);
    MainWindow& f = h.startWithZone(6);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QString());
    h.runFor(499);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QString());
    h.runFor(1);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("15:00"));
    h.runUntil(QTime(10, 0, 59, 999));
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("15:00"));
    h.runUntil(QTime(10, 1, 0));
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("15:01"));
    // Minimized, the title shows the UTC clock.
    f.setWindowState(Qt::WindowMinimized);
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("15:01 Zulu"));
}

TEST(ZoneDialog, ChoosingAZoneSwitchesTheTimersInOneStep) {
    Harness h(kStart);
    MainWindow& f = h.startWithZone(13);
    h.runFor(500);
    ASSERT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("10:00"));
    bool checked = false;
    openFromMenu(h, [&](ZoneDialog& d) {
        chooseWithMouse(named<QComboBox>(d, "Combo1"), 6);
        EXPECT_EQ(runningZoneTimers(h.model().zone()), QStringList{QStringLiteral("tmr5Behind")});
        EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("6"));
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), QStringLiteral("5 Hours Behind UTC Time"));
        EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), QStringLiteral("+5 Hours to UTC;  EST-CDT"));
        // The old zone's last text stands until the new timer's first tick.
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("10:00"));
        h.runFor(499);
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("10:00"));
        h.runFor(1);
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("15:00"));
        // Each further choice applies at once; the dialog stays open.
        chooseWithMouse(named<QComboBox>(d, "Combo1"), 23);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(runningZoneTimers(h.model().zone()), QStringList{QStringLiteral("tmr9_5Before")});
        EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("23"));
        h.runFor(500);
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("0:30"));
        QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        checked = true;
    });
    ASSERT_TRUE(checked);
    ZoneDialog& d = dialogOf(f);
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), QStringLiteral("9.5 Hours Before UTC Time"));
    EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), QStringLiteral("-9.5 Hours from UTC"));
    // Hidden, the dialog keeps its timer, and the UTC clock goes on.
    h.runUntil(QTime(10, 15, 0, 500));
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("0:45"));
    // Nothing is written until a save point.
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("13"));
    f.close();
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("23"));
}

TEST(ZoneDialog, KeysChooseFromTheListButTypingDoesNothing) {
    Harness h(kStart);
    storeFileWithoutZone(h);
    bool checked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto& d = *static_cast<ZoneDialog*>(w);
        named<QComboBox>(d, "Combo1")->setFocus();
        QTest::keyClicks(named<QComboBox>(d, "Combo1"), QStringLiteral("+5 Hours to UTC;  EST-CDT"));
        QTest::keyClick(named<QComboBox>(d, "Combo1"), Qt::Key_Tab);
        named<QComboBox>(d, "Combo1")->setFocus();
        QTest::keyClicks(named<QComboBox>(d, "Combo1")->lineEdit(), QStringLiteral("-12"));
        EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), kPrompt);
        EXPECT_TRUE(h.model().zone().timeZoneText().isEmpty());
        EXPECT_TRUE(runningZoneTimers(h.model().zone()).isEmpty());
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), kMustSelect);
        // The arrow keys walk the list, choosing as they go.
        QTest::keyClick(named<QComboBox>(d, "Combo1"), Qt::Key_Down);
        EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("0"));
        EXPECT_EQ(runningZoneTimers(h.model().zone()), QStringList{QStringLiteral("tmr11Behind")});
        QTest::keyClick(named<QComboBox>(d, "Combo1"), Qt::Key_Down);
        EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("1"));
        EXPECT_EQ(runningZoneTimers(h.model().zone()), QStringList{QStringLiteral("tmr10Behind")});
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), QStringLiteral("10 Hours Behind UTC Time"));
        checked = true;
    });
    h.start();
    EXPECT_TRUE(checked);
}

TEST(ZoneDialog, FirstStartPromptsWhileTheMainWindowRuns) {
    Harness h(kStart);
    storeFileWithoutZone(h);
    bool checked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto& d = *static_cast<ZoneDialog*>(w);
        MainWindow& f = *h.form;
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), kPrompt);
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), kMustSelect);
        // The main window's clock goes on while the dialog is open.
        h.runFor(1000);
        EXPECT_EQ(label(f, "lblLocalTime")->text(), QStringLiteral("10:00:01"));
        chooseWithMouse(named<QComboBox>(d, "Combo1"), 6);
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), QStringLiteral("5 Hours Behind UTC Time"));
        EXPECT_EQ(runningZoneTimers(h.model().zone()), QStringList{QStringLiteral("tmr5Behind")});
        h.runFor(500);
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("15:00"));
        QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        checked = true;
    });
    MainWindow& f = h.start();
    ASSERT_TRUE(checked);
    EXPECT_EQ(h.windows.modalShown, std::vector<QString>{QStringLiteral("frmTZone")});
    EXPECT_EQ(named<QLabel>(dialogOf(f), "lblTimeCalc")->text(), QStringLiteral("5 Hours Behind UTC Time"));
    EXPECT_EQ(h.model().zone().timeZoneText(), QStringLiteral("6"));
}

TEST(ZoneDialog, FirstStartLeftWithoutAChoice) {
    Harness h(kStart);
    storeFileWithoutZone(h);
    h.windows.scripts.push_back([](QWidget* w) { QTest::mouseClick(named<QPushButton>(*w, "cmdOK"), Qt::LeftButton); });
    MainWindow& f = h.start();
    ZoneDialog& d = dialogOf(f);
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), kNoneSelected);
    EXPECT_TRUE(runningZoneTimers(h.model().zone()).isEmpty());
    h.runFor(5000);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QString());

    // From the menu: "None Selected" stands; O&K with still no zone asks for one.
    QString shown;
    openFromMenu(h, [&](ZoneDialog& dlg) {
        QCoreApplication::processEvents();
        shown = named<QLabel>(dlg, "lblTimeCalc")->text();
        QTest::mouseClick(named<QPushButton>(dlg, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(shown, kNoneSelected);
    EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), kMustSelect);

    // The next start asks again.
    f.close();
    EXPECT_EQ(h.stored("TimeZone"), QString());
    h.restartProgram();
    h.start();
    EXPECT_EQ(h.windows.modalShown.size(), 3u);
}

// The close box and Escape leave the dialog as O&K does: hidden, alive,
// with its zone timer running.
TEST(ZoneDialog, CloseBoxAndEscapeHideItLikeOK) {
    struct Case {
        const char* way;
        std::function<void(ZoneDialog&)> leave;
    } cases[] = {
        {"O&K", [](ZoneDialog& d) { QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton); }},
        {"close box", [](ZoneDialog& d) { d.close(); }},
        {"Escape", [](ZoneDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // With a zone: it is left as it stands.
        {
            Harness h(kStart);
            MainWindow& f = h.startWithZone(13);
            QPointer<ZoneDialog> d = &dialogOf(f);
            bool hid = false;
            openFromMenu(h, [&](ZoneDialog& dlg) {
                chooseWithMouse(named<QComboBox>(dlg, "Combo1"), 12);
                c.leave(dlg);
                hid = !dlg.isVisible();
            });
            EXPECT_TRUE(hid);
            ASSERT_TRUE(d);
            EXPECT_EQ(named<ZoneDialog>(f, "frmTZone"), d);
            EXPECT_EQ(named<QLabel>(*d, "lblTimeCalc")->text(), QStringLiteral("1 Hour Behind UTC Time"));
            EXPECT_EQ(runningZoneTimers(h.model().zone()), QStringList{QStringLiteral("tmr1Behind")});
            h.runUntil(QTime(10, 5, 0));
            EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("11:05"));
        }
        // With no zone: leaving asks for one.
        {
            Harness h(kStart);
            storeFileWithoutZone(h);
            MainWindow& f = h.start();
            ASSERT_EQ(named<QLabel>(dialogOf(f), "lblTimeCalc")->text(), kNoneSelected);
            bool hid = false;
            openFromMenu(h, [&](ZoneDialog& dlg) {
                c.leave(dlg);
                hid = !dlg.isVisible();
            });
            EXPECT_TRUE(hid);
            ASSERT_TRUE(named<ZoneDialog>(f, "frmTZone"));
            EXPECT_EQ(named<QLabel>(dialogOf(f), "lblTimeCalc")->text(), kMustSelect);
        }
    }
}

// Drawing the dialog runs the paint rule: only over an empty description,
// only while no zone was ever chosen.
TEST(ZoneDialog, PaintRuleRunsWhenTheDialogIsDrawn) {
    Harness h(kStart);
    {
        ZoneDialog d(h.model(), nullptr);
        EXPECT_TRUE(named<QLabel>(d, "lblTimeCalc")->text().isEmpty());
        d.show();
        QCoreApplication::processEvents();
        d.repaint();
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), kMustSelect);

        d.noteNoneSelected();
        d.repaint();
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), kNoneSelected);
        d.hide();
    }
    {
        // A stored text that selects no zone is no empty zone: no prompt.
        h.model().zone().restore(QStringLiteral("abc"));
        ZoneDialog d(h.model(), nullptr);
        d.show();
        QCoreApplication::processEvents();
        d.repaint();
        EXPECT_TRUE(named<QLabel>(d, "lblTimeCalc")->text().isEmpty());
        d.hide();
    }
}

// The main window closed while the first-start prompt is open (the system
// ending the session): the settings are saved and nothing touches the
// destroyed dialog.
TEST(ZoneDialog, MainWindowClosedDuringTheFirstStartPrompt) {
    Harness h(kStart);
    h.windows.scripts.push_back([&](QWidget*) { h.form->close(); });
    MainWindow& f = h.start();
    EXPECT_TRUE(f.hasEnded());
    EXPECT_FALSE(f.findChild<ZoneDialog*>());
    EXPECT_EQ(h.windows.endCount, 1);
    EXPECT_EQ(h.stored("TimeZone"), QString());
    EXPECT_EQ(h.stored("IDAlarm"), QStringLiteral("default.wav"));
}

// The open list shows every zone text whole, however long; the closed box
// keeps its size.
TEST(ZoneDialog, TheOpenListShowsEveryTextWhole) {
    Harness h;
    MainWindow& f = h.startWithZone();
    openFromMenu(h, [](ZoneDialog& d) {
        QComboBox* combo = named<QComboBox>(d, "Combo1");
        const QSize closed = combo->size();
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
        const int textRoom = view->viewport()->width();
        for (int k = 0; k < combo->count(); ++k) {
            const QModelIndex index = view->model()->index(k, 0);
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            EXPECT_LE(needed, textRoom) << combo->itemText(k).toStdString();
        }
        combo->hidePopup();
        EXPECT_EQ(combo->size(), closed);
        EXPECT_EQ(combo->geometry(), twipsRect(120, 120, 3855, 315));
    });
    (void)f;
}

// ---- following the system zone ----

namespace {
QDateTime inZone(const char* id, QDate day, QTime time) {
    const QTimeZone z(id);
    EXPECT_TRUE(z.isValid()) << id;
    return QDateTime(day, time, z);
}
QCheckBox* followBox(QWidget& d) { return named<QCheckBox>(d, "chkFollowSystemZone"); }
} // namespace

// A first start (no settings file at all) in a half-hour zone: the dialog
// opens with the box ticked and the system zone named, asks for no zone, and
// the UTC clock and the minimized title show UTC. The choice is saved, and
// the next start asks nothing.
TEST(ZoneDialog, FirstStartOffersToFollowTheSystemZone) {
    Harness h(inZone("Asia/Kolkata", QDate(2026, 12, 12), QTime(10, 15, 0)));
    ASSERT_FALSE(QFileInfo::exists(h.iniPath()));
    bool checked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto& d = *static_cast<ZoneDialog*>(w);
        QCoreApplication::processEvents();
        EXPECT_TRUE(followBox(d)->isChecked());
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), QStringLiteral("Asia/Kolkata\nUTC+5:30 (IST)"))
            << "no zone is needed: the box names the zone followed";
        EXPECT_EQ(label(*h.form, "lblUTCTime")->text(), QStringLiteral("4:45"));
        QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
        checked = true;
    });
    MainWindow& f = h.start();
    ASSERT_TRUE(checked);
    EXPECT_EQ(named<QLabel>(dialogOf(f), "lblTimeCalc")->text(), QStringLiteral("Asia/Kolkata\nUTC+5:30 (IST)"));
    EXPECT_TRUE(h.model().zone().followsSystemZone());
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("4:45 Zulu"));
    h.runFor(60 * 1000);
    EXPECT_EQ(label(f, "lblLocalTime")->text(), QStringLiteral("10:16:00"));
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("4:46"));
    h.runFor(500); // the title takes the new text at the next main tick
    EXPECT_EQ(f.windowTitle(), QStringLiteral("4:46 Zulu"));

    f.close();
    EXPECT_EQ(h.stored("FollowSystemZone"), QStringLiteral("True"));
    EXPECT_EQ(h.stored("TimeZone"), QString());
    h.restartProgram();
    MainWindow& g = h.start();
    EXPECT_EQ(h.windows.modalShown.size(), 1u) << "following the system zone, the next start asks for no zone";
    EXPECT_EQ(label(g, "lblUTCTime")->text(), QStringLiteral("4:46"));
}

// The box ticked and unticked in the dialog: the UTC clock switches between
// the fixed zone and the system's UTC at once, the chosen zone is kept, and
// each state is saved.
TEST(ZoneDialog, TheBoxSwitchesBetweenTheFixedZoneAndTheSystemZone) {
    // Berlin in summer: local 12:00 is 10:00 UTC. The stored zone 14 (one
    // hour ahead, the operator's winter choice) says 11:00.
    Harness h(inZone("Europe/Berlin", QDate(2026, 7, 1), QTime(12, 0, 0)));
    MainWindow& f = h.startWithZone(14);
    EXPECT_EQ(h.windows.modalShown.size(), 0u);
    EXPECT_FALSE(followBox(dialogOf(f))->isChecked());
    h.runFor(500);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("11:00"));

    openFromMenu(h, [&](ZoneDialog& d) {
        QTest::mouseClick(followBox(d), Qt::LeftButton);
        EXPECT_TRUE(followBox(d)->isChecked());
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("10:00"));
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), QStringLiteral("Europe/Berlin\nUTC+2:00 (CEST)"))
            << "the box names the zone followed, not the chosen zone";
        QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("10:00 Zulu"));
    f.close();
    EXPECT_EQ(h.stored("FollowSystemZone"), QStringLiteral("True"));
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("14"));

    h.restartProgram();
    MainWindow& g = h.start();
    EXPECT_TRUE(followBox(dialogOf(g))->isChecked());
    EXPECT_EQ(label(g, "lblUTCTime")->text(), QStringLiteral("10:00"));
    openFromMenu(h, [&](ZoneDialog& d) {
        followBox(d)->setFocus();
        QTest::keyClick(followBox(d), Qt::Key_Space);
        EXPECT_FALSE(followBox(d)->isChecked());
        EXPECT_EQ(label(g, "lblUTCTime")->text(), QStringLiteral("11:00"));
        EXPECT_EQ(named<QLabel>(d, "lblTimeCalc")->text(), description(14)) << "the chosen zone was kept";
        QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    g.close();
    EXPECT_EQ(h.stored("FollowSystemZone"), QStringLiteral("False"));
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("14"));
}

// Unticked with no zone chosen: the UTC clock empties and the dialog asks
// for a zone, as before any zone was chosen.
TEST(ZoneDialog, UntickingWithNoZoneAsksForOne) {
    Harness h(kStart);
    h.store("FollowSystemZone", "True");
    MainWindow& f = h.start();
    EXPECT_EQ(h.windows.modalShown.size(), 0u);
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("10:00"));
    openFromMenu(h, [&](ZoneDialog& d) {
        QTest::mouseClick(followBox(d), Qt::LeftButton);
        EXPECT_EQ(label(f, "lblUTCTime")->text(), QString());
        QTest::mouseClick(named<QPushButton>(d, "cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(named<QLabel>(dialogOf(f), "lblTimeCalc")->text(), kMustSelect);
    EXPECT_TRUE(runningZoneTimers(h.model().zone()).isEmpty());
    EXPECT_FALSE(h.model().zone().timer().isEnabled());
}

// The stored FollowSystemZone text: "True"/"False" in any case or a number;
// anything else, and a missing key in a file that exists, is the fixed zone.
// A text that is no tick stays in the file as it was.
TEST(ZoneDialog, StoredFollowSystemZoneTexts) {
    struct Case {
        const char* stored;
        bool follows;
        const char* written;
    } cases[] = {{"True", true, "True"}, {"true", true, "True"},  {"-1", true, "True"}, {"False", false, "False"},
                 {"0", false, "False"},  {"junk", false, "junk"}, {"", false, ""},      {nullptr, false, "False"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no key");
        Harness h(kStart);
        h.store("TimeZone", "23");
        if (c.stored)
            h.store("FollowSystemZone", c.stored);
        MainWindow& f = h.start();
        EXPECT_EQ(h.model().zone().followsSystemZone(), c.follows);
        EXPECT_EQ(followBox(dialogOf(f))->isChecked(), c.follows);
        h.runFor(500);
        // Zone 23 is 9.5 hours ahead of UTC.
        EXPECT_EQ(label(f, "lblUTCTime")->text(), c.follows ? QStringLiteral("10:00") : QStringLiteral("0:30"));
        f.close();
        EXPECT_EQ(h.stored("FollowSystemZone"), QString::fromLatin1(c.written));
    }
}

// Across the spring change in Berlin, on the running program: the local
// clock jumps an hour, the UTC clock and the minimized title do not.
TEST(ZoneDialog, FollowingTheSystemZoneAcrossTheSpringChange) {
    Harness h(inZone("Europe/Berlin", QDate(2026, 3, 29), QTime(1, 59, 0)));
    h.store("FollowSystemZone", "True");
    h.store("TimeZone", "14");
    MainWindow& f = h.start();
    f.setWindowState(Qt::WindowMinimized);
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("0:59 Zulu"));
    h.runFor(60 * 1000);
    EXPECT_EQ(label(f, "lblLocalTime")->text(), QStringLiteral("03:00:00"));
    EXPECT_EQ(label(f, "lblUTCTime")->text(), QStringLiteral("1:00"));
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("1:00 Zulu"));
}
