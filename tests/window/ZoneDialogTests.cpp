// The zone dialog with its zone timers: its looks, the restoration of the
// stored zone at start-up, the first-start prompt, choosing a zone, the ways
// of leaving the dialog, and the UTC clock that the zone timers write.
#include "support/TestPlatform.h"

#include "app/ClickLabel.h"
#include "zones/UtcClock.h"
#include "zones/ZoneDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
const QDateTime kStart(QDate(2026, 12, 12), QTime(10, 0, 0));
const QString kPrompt = QStringLiteral("Select a time zone...");
const QString kMustSelect = QStringLiteral("You must select a Time Zone");
const QString kNoneSelected = QStringLiteral("None Selected");

QRect twipsRect(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }

frmTZone& dialogOf(Form1& f) { return *f.zoneDialog; }

// The names of the zone timers that run.
QStringList runningZoneTimers(frmTZone& d) {
    QStringList names;
    for (const ZoneEntry& z : ZoneTable)
        if (d.timerNamed(QLatin1String(z.TimerName))->isEnabled())
            names << QLatin1String(z.TimerName);
    return names;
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
void openFromMenu(Harness& h, std::function<void(frmTZone&)> script) {
    h.windows.scripts.push_back([script](QWidget* w) { script(*static_cast<frmTZone*>(w)); });
    h.form->mnuItemTimeZone->trigger();
}

QColor textColor(QWidget* w) { return w->palette().color(QPalette::WindowText); }
} // namespace

TEST(ZoneDialog, LooksAsDesigned) {
    Harness h(kStart);
    Form1& f = h.startWithZone(13);
    frmTZone& d = dialogOf(f);
    EXPECT_EQ(d.objectName(), QStringLiteral("frmTZone"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Time Zone"));
    EXPECT_EQ(d.parentWidget(), &f);
    EXPECT_FALSE(d.isVisible());
    // Fixed single border: a close box, no minimize or maximize box, one size.
    EXPECT_TRUE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d.geometry(), twipsRect(6075, 3795, 3015, 1680));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.minimumSize(), twipsRect(0, 0, 3015, 1680).size());
    EXPECT_EQ(d.windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)}))
        << "16 and 32 pixels, each also drawn at 1.5 and 2 times for scaled screens";
    EXPECT_NE(d.windowIcon().cacheKey(), f.windowIcon().cacheKey());

    EXPECT_EQ(d.Combo1->objectName(), QStringLiteral("Combo1"));
    EXPECT_EQ(d.Combo1->geometry(), twipsRect(120, 120, 2775, 315));
    EXPECT_EQ(d.Combo1->currentText(), kPrompt);
    ASSERT_EQ(d.Combo1->count(), kZoneCount);
    for (int k = 0; k < kZoneCount; ++k)
        EXPECT_EQ(d.Combo1->itemText(k), QString::fromLatin1(ZoneTable[k].ListText)) << k;

    EXPECT_EQ(d.Label2->objectName(), QStringLiteral("Label2"));
    EXPECT_EQ(d.Label2->text(), QStringLiteral("Current Time Zone"));
    EXPECT_EQ(d.Label2->geometry(), twipsRect(600, 600, 1815, 255));
    EXPECT_EQ(d.Label2->alignment(), Qt::AlignCenter);
    EXPECT_EQ(d.Label2->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(textColor(d.Label2), QColor(0, 0, 255));
    EXPECT_EQ(d.Label2->font().families().value(0), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(d.Label2->font().pointSizeF(), 11.25);
    EXPECT_FALSE(d.Label2->font().bold());

    EXPECT_EQ(d.lblTimeCalc->objectName(), QStringLiteral("lblTimeCalc"));
    EXPECT_EQ(d.lblTimeCalc->geometry(), twipsRect(120, 840, 2775, 255));
    EXPECT_EQ(d.lblTimeCalc->alignment(), Qt::AlignCenter);
    EXPECT_EQ(d.lblTimeCalc->frameShape(), QFrame::Box);
    EXPECT_EQ(textColor(d.lblTimeCalc), QColor(255, 0, 0));
    EXPECT_EQ(d.lblTimeCalc->font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_DOUBLE_EQ(d.lblTimeCalc->font().pointSizeF(), 8.25);
    EXPECT_TRUE(d.lblTimeCalc->font().bold());

    EXPECT_EQ(d.cmdOK->objectName(), QStringLiteral("cmdOK"));
    EXPECT_EQ(d.cmdOK->text(), QStringLiteral("O&K"));
    EXPECT_EQ(QKeySequence::mnemonic(d.cmdOK->text()), QKeySequence(Qt::ALT | Qt::Key_K));
    EXPECT_EQ(d.cmdOK->geometry(), twipsRect(1080, 1200, 855, 375));

    for (const ZoneEntry& z : ZoneTable) {
        Timer* t = d.timerNamed(QLatin1String(z.TimerName));
        ASSERT_NE(t, nullptr) << z.TimerName;
        EXPECT_EQ(t->interval(), 500);
    }
    EXPECT_EQ(d.timerNamed(QStringLiteral("tmrNowhere")), nullptr);
}

// A dialog created without a stored zone: the list, and nothing running.
TEST(ZoneDialog, IsCreatedHiddenWithNoTimerRunning) {
    Harness h(kStart);
    h.store("TimeZone", "abc");
    Form1& f = h.start();
    frmTZone& d = dialogOf(f);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(runningZoneTimers(d).isEmpty());
    EXPECT_TRUE(d.lblTimeCalc->text().isEmpty());
    EXPECT_EQ(d.Combo1->currentText(), kPrompt);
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
        Form1& f = h.start();
        frmTZone& d = dialogOf(f);
        EXPECT_EQ(h.windows.modalShown.size(), c.prompts ? 1u : 0u);
        EXPECT_EQ(h.state.TimeZone, c.stored ? QString::fromLatin1(c.stored) : QString());
        EXPECT_EQ(runningZoneTimers(d), c.zone ? QStringList{name(*c.zone)} : QStringList{});
        const QString expectedDescription =
            c.descriptionAfterStart ? QString::fromLatin1(c.descriptionAfterStart) : description(*c.zone);
        EXPECT_EQ(d.lblTimeCalc->text(), expectedDescription);
        EXPECT_EQ(d.Combo1->currentText(), kPrompt);

        // The UTC clock: the zone's time from the first tick on, or nothing.
        EXPECT_EQ(f.lblUTCTime->text(), QString());
        h.runFor(2000);
        EXPECT_EQ(f.lblUTCTime->text(), c.zone ? utcClockText(h.clock.now().time(), ZoneTable[*c.zone]) : QString());

        // Opened from the menu, the dialog shows what it kept.
        QString shown;
        openFromMenu(h, [&](frmTZone& dlg) {
            QCoreApplication::processEvents();
            shown = dlg.lblTimeCalc->text();
            QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
        });
        const QString fromMenu =
            c.descriptionFromMenu ? QString::fromLatin1(c.descriptionFromMenu) : description(*c.zone);
        EXPECT_EQ(shown, fromMenu);
    }
}

TEST(ZoneDialog, TheUtcClockFollowsOneIntervalAfterTheTimerStarts) {
    Harness h(kStart);
    Form1& f = h.startWithZone(6);
    EXPECT_EQ(f.lblUTCTime->text(), QString());
    h.runFor(499);
    EXPECT_EQ(f.lblUTCTime->text(), QString());
    h.runFor(1);
    EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("15:00"));
    h.runUntil(QTime(10, 0, 59, 999));
    EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("15:00"));
    h.runUntil(QTime(10, 1, 0));
    EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("15:01"));
    // Minimized, the title shows the UTC clock.
    f.setWindowState(Qt::WindowMinimized);
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("15:01 Zulu"));
}

TEST(ZoneDialog, ChoosingAZoneSwitchesTheTimersInOneStep) {
    Harness h(kStart);
    Form1& f = h.startWithZone(13);
    h.runFor(500);
    ASSERT_EQ(f.lblUTCTime->text(), QStringLiteral("10:00"));
    bool checked = false;
    openFromMenu(h, [&](frmTZone& d) {
        chooseWithMouse(d.Combo1, 6);
        EXPECT_EQ(runningZoneTimers(d), QStringList{QStringLiteral("tmr5Behind")});
        EXPECT_EQ(h.state.TimeZone, QStringLiteral("6"));
        EXPECT_EQ(d.lblTimeCalc->text(), QStringLiteral("5 Hours Behind UTC Time"));
        EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("+5 Hours to UTC;  EST-CDT"));
        // The old zone's last text stands until the new timer's first tick.
        EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("10:00"));
        h.runFor(499);
        EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("10:00"));
        h.runFor(1);
        EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("15:00"));
        // Each further choice applies at once; the dialog stays open.
        chooseWithMouse(d.Combo1, 23);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(runningZoneTimers(d), QStringList{QStringLiteral("tmr9_5Before")});
        EXPECT_EQ(h.state.TimeZone, QStringLiteral("23"));
        h.runFor(500);
        EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("0:30"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        checked = true;
    });
    ASSERT_TRUE(checked);
    frmTZone& d = dialogOf(f);
    EXPECT_EQ(d.lblTimeCalc->text(), QStringLiteral("9.5 Hours Before UTC Time"));
    EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("-9.5 Hours from UTC"));
    // Hidden, the dialog keeps its timer, and the UTC clock goes on.
    h.runUntil(QTime(10, 15, 0, 500));
    EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("0:45"));
    // Nothing is written until a save point.
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("13"));
    f.close();
    EXPECT_EQ(h.stored("TimeZone"), QStringLiteral("23"));
}

TEST(ZoneDialog, KeysChooseFromTheListButTypingDoesNothing) {
    Harness h(kStart);
    bool checked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto& d = *static_cast<frmTZone*>(w);
        d.Combo1->setFocus();
        QTest::keyClicks(d.Combo1, QStringLiteral("+5 Hours to UTC;  EST-CDT"));
        QTest::keyClick(d.Combo1, Qt::Key_Tab);
        d.Combo1->setFocus();
        QTest::keyClicks(d.Combo1->lineEdit(), QStringLiteral("-12"));
        EXPECT_EQ(d.Combo1->currentText(), kPrompt);
        EXPECT_TRUE(h.state.TimeZone.isEmpty());
        EXPECT_TRUE(runningZoneTimers(d).isEmpty());
        EXPECT_EQ(d.lblTimeCalc->text(), kMustSelect);
        // The arrow keys walk the list, choosing as they go.
        QTest::keyClick(d.Combo1, Qt::Key_Down);
        EXPECT_EQ(h.state.TimeZone, QStringLiteral("0"));
        EXPECT_EQ(runningZoneTimers(d), QStringList{QStringLiteral("tmr11Behind")});
        QTest::keyClick(d.Combo1, Qt::Key_Down);
        EXPECT_EQ(h.state.TimeZone, QStringLiteral("1"));
        EXPECT_EQ(runningZoneTimers(d), QStringList{QStringLiteral("tmr10Behind")});
        EXPECT_EQ(d.lblTimeCalc->text(), QStringLiteral("10 Hours Behind UTC Time"));
        checked = true;
    });
    h.start();
    EXPECT_TRUE(checked);
}

TEST(ZoneDialog, FirstStartPromptsWhileTheMainWindowRuns) {
    Harness h(kStart);
    bool checked = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto& d = *static_cast<frmTZone*>(w);
        Form1& f = *h.form;
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Combo1->currentText(), kPrompt);
        EXPECT_EQ(d.lblTimeCalc->text(), kMustSelect);
        // The main window's clock goes on while the dialog is open.
        h.runFor(1000);
        EXPECT_EQ(f.lblLocalTime->text(), QStringLiteral("10:00:01"));
        chooseWithMouse(d.Combo1, 6);
        EXPECT_EQ(d.lblTimeCalc->text(), QStringLiteral("5 Hours Behind UTC Time"));
        EXPECT_EQ(runningZoneTimers(d), QStringList{QStringLiteral("tmr5Behind")});
        h.runFor(500);
        EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("15:00"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        checked = true;
    });
    Form1& f = h.start();
    ASSERT_TRUE(checked);
    EXPECT_EQ(h.windows.modalShown, std::vector<QString>{QStringLiteral("frmTZone")});
    EXPECT_EQ(dialogOf(f).lblTimeCalc->text(), QStringLiteral("5 Hours Behind UTC Time"));
    EXPECT_EQ(h.state.TimeZone, QStringLiteral("6"));
}

TEST(ZoneDialog, FirstStartLeftWithoutAChoice) {
    Harness h(kStart);
    h.windows.scripts.push_back([](QWidget* w) { QTest::mouseClick(static_cast<frmTZone*>(w)->cmdOK, Qt::LeftButton); });
    Form1& f = h.start();
    frmTZone& d = dialogOf(f);
    EXPECT_EQ(d.lblTimeCalc->text(), kNoneSelected);
    EXPECT_TRUE(runningZoneTimers(d).isEmpty());
    h.runFor(5000);
    EXPECT_EQ(f.lblUTCTime->text(), QString());

    // From the menu: "None Selected" stands; O&K with still no zone asks for one.
    QString shown;
    openFromMenu(h, [&](frmTZone& dlg) {
        QCoreApplication::processEvents();
        shown = dlg.lblTimeCalc->text();
        QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(shown, kNoneSelected);
    EXPECT_EQ(d.lblTimeCalc->text(), kMustSelect);

    // The next start asks again.
    f.close();
    EXPECT_EQ(h.stored("TimeZone"), QString());
    h.state = AppState{};
    h.start();
    EXPECT_EQ(h.windows.modalShown.size(), 3u);
}

// The close box and Escape leave the dialog as O&K does: hidden, alive,
// with its zone timer running.
TEST(ZoneDialog, CloseBoxAndEscapeHideItLikeOK) {
    struct Case {
        const char* way;
        std::function<void(frmTZone&)> leave;
    } cases[] = {
        {"O&K", [](frmTZone& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); }},
        {"close box", [](frmTZone& d) { d.close(); }},
        {"Escape", [](frmTZone& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // With a zone: it is left as it stands.
        {
            Harness h(kStart);
            Form1& f = h.startWithZone(13);
            QPointer<frmTZone> d = f.zoneDialog;
            bool hid = false;
            openFromMenu(h, [&](frmTZone& dlg) {
                chooseWithMouse(dlg.Combo1, 12);
                c.leave(dlg);
                hid = !dlg.isVisible();
            });
            EXPECT_TRUE(hid);
            ASSERT_TRUE(d);
            EXPECT_EQ(f.zoneDialog, d);
            EXPECT_EQ(d->lblTimeCalc->text(), QStringLiteral("1 Hour Behind UTC Time"));
            EXPECT_EQ(runningZoneTimers(*d), QStringList{QStringLiteral("tmr1Behind")});
            h.runUntil(QTime(10, 5, 0));
            EXPECT_EQ(f.lblUTCTime->text(), QStringLiteral("11:05"));
        }
        // With no zone: leaving asks for one.
        {
            Harness h(kStart);
            Form1& f = h.start();
            ASSERT_EQ(dialogOf(f).lblTimeCalc->text(), kNoneSelected);
            bool hid = false;
            openFromMenu(h, [&](frmTZone& dlg) {
                c.leave(dlg);
                hid = !dlg.isVisible();
            });
            EXPECT_TRUE(hid);
            ASSERT_TRUE(f.zoneDialog);
            EXPECT_EQ(dialogOf(f).lblTimeCalc->text(), kMustSelect);
        }
    }
}

// Drawing the dialog runs the paint rule: only over an empty description,
// only while no zone was ever chosen.
TEST(ZoneDialog, PaintRuleRunsWhenTheDialogIsDrawn) {
    Harness h(kStart);
    Form1& f = h.start();
    frmTZone& d = dialogOf(f);
    d.show();
    QCoreApplication::processEvents();
    d.lblTimeCalc->clear();
    d.repaint();
    EXPECT_EQ(d.lblTimeCalc->text(), kMustSelect);

    d.lblTimeCalc->setText(kNoneSelected);
    d.repaint();
    EXPECT_EQ(d.lblTimeCalc->text(), kNoneSelected);

    h.state.TimeZone = QStringLiteral("abc");
    d.lblTimeCalc->clear();
    d.repaint();
    EXPECT_TRUE(d.lblTimeCalc->text().isEmpty());
    d.hide();
}

// The main window closed while the first-start prompt is open (the system
// ending the session): the settings are saved and nothing touches the
// destroyed dialog.
TEST(ZoneDialog, MainWindowClosedDuringTheFirstStartPrompt) {
    Harness h(kStart);
    h.windows.scripts.push_back([&](QWidget*) { h.form->close(); });
    Form1& f = h.start();
    EXPECT_TRUE(f.hasEnded());
    EXPECT_FALSE(f.zoneDialog);
    EXPECT_EQ(h.windows.endCount, 1);
    EXPECT_EQ(h.stored("TimeZone"), QString());
    EXPECT_EQ(h.stored("IDAlarm"), QStringLiteral("default.wav"));
}

// The open list shows every zone text whole, however long; the closed box
// keeps its size.
TEST(ZoneDialog, TheOpenListShowsEveryTextWhole) {
    Harness h;
    Form1& f = h.startWithZone();
    openFromMenu(h, [](frmTZone& d) {
        QComboBox* combo = d.Combo1;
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
        EXPECT_EQ(combo->geometry(), twipsRect(120, 120, 2775, 315));
    });
    (void)f;
}
