// The main window: layout, start-up, the tick and the title rule, the menus,
// the compact view and the two shut-down sequences.
#include "support/TestPlatform.h"

#include "app/ClickLabel.h"
#include "app/FormSurface.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {
QRect twipsRect(int l, int t, int w, int h) { return QRect(l / 15, t / 15, w / 15, h / 15); }
} // namespace

TEST(MainWindow, ControlsHaveTheirPlacesTextsAndLooks) {
    Harness h;
    Form1& f = h.startWithZone();
    struct Case {
        ClickLabel* label;
        QRect geometry;
        const char* text;
        OleColor color;
        bool border;
    } cases[] = {
        {f.lblUTC, twipsRect(0, 0, 495, 255), "UTC", kBlue, false},
        {f.lblLocal, twipsRect(3240, 0, 735, 255), "Local", kRed, false},
        {f.lblLocalTime, twipsRect(1920, 0, 1335, 255), nullptr, kButtonText, true},
        {f.lblUTCTime, twipsRect(480, 0, 855, 255), "", kButtonText, true},
        {f.lblIDStatus, twipsRect(3000, 1680, 975, 255), "Start QSO", kButtonText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        EXPECT_EQ(c.label->geometry(), c.geometry);
        if (c.text) {
            EXPECT_EQ(c.label->text(), QString::fromLatin1(c.text));
        }
        EXPECT_EQ(c.label->foreColor(), c.color);
        EXPECT_EQ(c.label->hasBorder(), c.border);
        EXPECT_EQ(c.label->alignment(), Qt::AlignCenter);
    }
    for (ClickLabel* l : {f.lblUTC, f.lblLocal, f.lblLocalTime, f.lblUTCTime}) {
        EXPECT_TRUE(l->font().bold());
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), 9.75);
        EXPECT_TRUE(l->font().families().contains(QStringLiteral("Times New Roman")));
    }
    EXPECT_EQ(f.Picture1->geometry(), twipsRect(1440, 0, 300, 300));
    EXPECT_EQ(f.Picture1->pixmap().size(), QSize(20, 20));
    EXPECT_FALSE(f.Picture1->hasBorder());
    EXPECT_EQ(f.backColor(), kButtonFace);
    const QString tip = QStringLiteral("Starts/Stops 10 minute ID Timer");
    EXPECT_EQ(f.Picture1->toolTip(), tip);
    EXPECT_EQ(f.lblIDStatus->toolTip(), tip);
    EXPECT_FALSE(f.windowIcon().isNull());
    EXPECT_EQ(f.windowIcon().availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(20, 20), QSize(24, 24), QSize(30, 30), QSize(32, 32), QSize(40, 40),
                            QSize(48, 48), QSize(64, 64), QSize(128, 128)}))
        << "every drawing of the alarm clock, for the window, the task bar and scaled screens";
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(MainWindow, StartUpShowsTheWindowAtItsRunningSizeWithTheClockAndTitle) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(9, 7, 45)));
    Form1& f = h.startWithZone();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.outerWidthTwips(), 4050);
    EXPECT_EQ(f.outerHeightTwips(), 1145);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    EXPECT_EQ(h.state.TitleText, QStringLiteral("Lumetick"));
    EXPECT_EQ(f.lblLocalTime->text(), QStringLiteral("09:07:45"));
    EXPECT_EQ(h.state.IDAlarm, QStringLiteral("default.wav"));
    EXPECT_EQ(h.state.WWVAlarm, QStringLiteral("default.wav"));
    EXPECT_TRUE(f.Timer1->isEnabled());
    EXPECT_FALSE(f.tmrID->isEnabled());
    EXPECT_FALSE(f.tmrWWV->isEnabled());
    EXPECT_FALSE(f.tmrSilent->isEnabled());
    EXPECT_TRUE(h.windows.modalShown.empty());
    EXPECT_EQ(QDir::currentPath(), QDir(h.dir.path()).absolutePath()) << "the program's folder is current";
}

TEST(MainWindow, FirstStartShowsTheZoneDialogWhileTheWindowIsUpAndTicking) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(9, 7, 45)));
    bool visibleMeanwhile = false;
    QString clockMeanwhile;
    h.windows.scripts.push_back([&](QWidget*) {
        visibleMeanwhile = h.form->isVisible();
        h.runFor(2000);
        clockMeanwhile = h.form->lblLocalTime->text();
    });
    h.start();
    ASSERT_EQ(h.windows.modalShown.size(), 1u);
    EXPECT_TRUE(visibleMeanwhile);
    EXPECT_EQ(clockMeanwhile, QStringLiteral("09:07:47")) << "Timer1 ticks while the dialog is open";
}

TEST(MainWindow, TheTickShowsTheLocalClockAndTheTitleRule) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 58)));
    Form1& f = h.startWithZone();
    h.runFor(2500);
    EXPECT_EQ(f.lblLocalTime->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
}

TEST(MainWindow, TitleFollowsTheWindowStateAtOnce) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    Form1& f = h.start(); // no zone: the UTC clock stays empty
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Zulu"));
    h.state.TitleText = QStringLiteral("( 3 ) Lumetick");
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" Zulu")) << "minimized: UTC form on every tick";
    f.lblUTCTime->setText(QStringLiteral("15:00"));
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("15:00 Zulu"));
    h.state.TitleText = QStringLiteral("( 3 ) Lumetick");
    f.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("( 3 ) Lumetick")) << "restoring shows TitleText at once";
    h.state.TitleText = QStringLiteral("X");
    f.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("X"));
    h.state.TitleText = QString();
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QString()) << "an empty TitleText gives an empty title";
}

TEST(MainWindow, AStoppedReminderKeepsItsCountdownTitleForOneMoreTick) {
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 0)));
    Form1& f = h.startWithZone();
    h.runFor(100);
    h.state.TitleText = QStringLiteral("( 3 ) Lumetick"); // as the reminder leaves it when stopped
    h.runFor(400);                                         // one tick
    EXPECT_EQ(f.windowTitle(), QStringLiteral("( 3 ) Lumetick"));
    h.runFor(500);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
}

TEST(MainWindow, MenuCaptionsShortcutsAndTicks) {
    Harness h;
    Form1& f = h.startWithZone();
    struct Case {
        QAction* item;
        const char* caption;
        QKeySequence key;
        bool checkable, checked, enabled;
    } cases[] = {
        {f.mnuFile->menuAction(), "&File", {}, false, false, true},
        {f.mnuItemHideMenus, "&Hide Menus", Qt::Key_F7, false, false, true},
        {f.mnuItemViewMenus, "&View Menus (Click Form)", {}, true, true, false},
        {f.mnuItemExit, "&Exit", Qt::Key_F8, false, false, true},
        {f.mnuSettings->menuAction(), "&Settings", {}, false, false, true},
        {f.mnuItemStartStop, "&Start/Stop ID Timer", Qt::Key_F5, true, false, true},
        {f.mnuItemAlarmSettings, "&Alarm Settings", Qt::Key_F6, false, false, true},
        {f.mnuItemTimeZone, "Time &Zone", {}, false, false, true},
        {f.mnuOptions->menuAction(), "&Options", {}, false, false, true},
        {f.mnuItemSilent, "View Silent Scree&n Alarms", Qt::Key_F2, true, true, true},
        {f.mnuItemID, "Sound I&D Reminder", Qt::Key_F3, true, true, true},
        {f.mnuItemWWV, "Sound &WWV Announcement", Qt::Key_F4, true, true, true},
        {f.mnuColorsItem->menuAction(), "&Colors", {}, false, false, true},
        {f.mnuBackground->menuAction(), "Backgroun&d", {}, false, false, true},
        {f.mnuItemBackColor, "Background &Color", {}, false, false, true},
        {f.mnuBackPicture, "Background &Picture", {}, false, false, true},
        {f.mnuItemLocalColor, "&Local Time", {}, false, false, true},
        {f.mnuLocalTimeLabel, "Lo&cal Time Label", {}, false, false, true},
        {f.mnuItemUTCColor, "&UTC Time", {}, false, false, true},
        {f.mnuUTCTimeLabel, "UTC Ti&me Label", {}, false, false, true},
        {f.mnuItemDefaults, "Set all &Option Menu Items to Defaults", {}, false, false, true},
        {f.mnuHelp->menuAction(), "&Help", {}, false, false, true},
        {f.mnuHelpFile, "&Using Lumetick", Qt::Key_F1, false, false, true},
        {f.mnuReadMe, "View &ReadMe.txt", {}, false, false, true},
        {f.mnuItemAbout, "&About Lumetick", {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.item->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(c.item->shortcut(), c.key);
        EXPECT_EQ(c.item->isChecked(), c.checked);
        if (c.checked) {
            EXPECT_TRUE(c.item->isCheckable());
        }
        EXPECT_EQ(c.item->isEnabled(), c.enabled);
    }
    // Order of the bar and of the menus, separators included.
    QStringList bar;
    for (QAction* a : f.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Settings", "&Options", "&Help"}));
    QStringList options;
    for (QAction* a : f.mnuOptions->actions())
        options << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(options, (QStringList{"View Silent Scree&n Alarms", "Sound I&D Reminder", "Sound &WWV Announcement", "-",
                                    "&Colors", "-", "Set all &Option Menu Items to Defaults"}));
}

TEST(MainWindow, OptionTogglesFlipTheirTickAndTheWwvItemSwitchesItsTimer) {
    Harness h;
    Form1& f = h.startWithZone();
    EXPECT_FALSE(f.tmrWWV->isEnabled()) << "a restored tick does not start tmrWWV";
    f.mnuItemWWV->trigger();
    EXPECT_FALSE(f.mnuItemWWV->isChecked());
    EXPECT_FALSE(f.tmrWWV->isEnabled());
    f.mnuItemWWV->trigger();
    EXPECT_TRUE(f.mnuItemWWV->isChecked());
    EXPECT_TRUE(f.tmrWWV->isEnabled()) << "ticking switches tmrWWV on at once";
    f.mnuItemWWV->trigger();
    EXPECT_FALSE(f.tmrWWV->isEnabled());
    for (QAction* a : {f.mnuItemSilent, f.mnuItemID}) {
        a->trigger();
        EXPECT_FALSE(a->isChecked());
        a->trigger();
        EXPECT_TRUE(a->isChecked());
    }
    EXPECT_FALSE(f.tmrWWV->isEnabled()) << "the other toggles touch nothing else";
}

namespace {
bool menusShown(Form1& f) {
    bool all = true, any = false;
    for (QMenu* m : {f.mnuFile, f.mnuSettings, f.mnuOptions, f.mnuHelp}) {
        all = all && m->menuAction()->isVisible();
        any = any || m->menuAction()->isVisible();
    }
    EXPECT_EQ(all, any) << "the four menus are shown or hidden together";
    return all;
}
} // namespace

TEST(MainWindow, CompactViewByHideMenusAndClicks) {
    struct Case {
        const char* name;
        std::function<void(Form1&)> before; // brings the window into the starting state
        double heightAfterClick;
        bool menusAfterClick;
    } cases[] = {
        {"full view", [](Form1&) {}, 800, false},
        {"after Hide Menus", [](Form1& f) { f.mnuItemHideMenus->trigger(); }, 1145, true},
        {"compact, dragged taller",
         [](Form1& f) {
             f.mnuItemHideMenus->trigger();
             f.resize(f.width(), f.height() + 20);
         },
         800, false},
        // A user cannot drag to 53.33 pixels; the program's own 800 with the
        // menus shown stands for that state.
        {"full view at exactly 800", [](Form1& f) { f.setOuterHeightTwips(800); }, 1145, true},
        {"full, dragged shorter", [](Form1& f) { f.resize(f.width(), 40); }, 800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Form1& f = h.startWithZone();
        c.before(f);
        const double width = f.outerWidthTwips();
        QTest::mouseClick(f.surface, Qt::LeftButton, {}, QPoint(f.surface->width() - 3, f.surface->height() - 3));
        EXPECT_DOUBLE_EQ(f.outerHeightTwips(), c.heightAfterClick);
        EXPECT_EQ(menusShown(f), c.menusAfterClick);
        EXPECT_DOUBLE_EQ(f.outerWidthTwips(), width) << "the width does not change";
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
    }
}

TEST(MainWindow, HideMenusThenOneClickRestoresTheFullView) {
    Harness h;
    Form1& f = h.startWithZone();
    f.mnuItemHideMenus->trigger();
    EXPECT_EQ(f.outerHeightTwips(), 800);
    EXPECT_FALSE(menusShown(f));
    EXPECT_FALSE(f.menuBar()->isVisible()) << "with no menu shown there is no menu bar";
    QTest::mouseClick(f.surface, Qt::LeftButton, {}, QPoint(2, f.surface->height() - 2));
    EXPECT_EQ(f.outerHeightTwips(), 1145);
    EXPECT_TRUE(menusShown(f));
    QTest::mouseClick(f.surface, Qt::LeftButton, {}, QPoint(2, f.surface->height() - 2));
    EXPECT_EQ(f.outerHeightTwips(), 800);
    EXPECT_FALSE(menusShown(f));
}

TEST(MainWindow, ClicksOnTheClockLabelsDoNotToggleTheViewAndThePictureTogglesTheReminder) {
    Harness h;
    Form1& f = h.startWithZone();
    for (ClickLabel* l : {f.lblUTC, f.lblUTCTime, f.lblLocalTime, f.lblLocal}) {
        QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(f.outerHeightTwips(), 1145) << l->objectName().toStdString();
        EXPECT_TRUE(menusShown(f));
    }
    QTest::mouseClick(f.Picture1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.lblIDStatus->text(), QStringLiteral("Stop QSO"));
    EXPECT_EQ(f.outerHeightTwips(), 1145);
    QTest::mouseClick(f.lblIDStatus, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.lblIDStatus->text(), QStringLiteral("Start QSO"));
    EXPECT_EQ(f.outerHeightTwips(), 1145);
}

TEST(MainWindow, ShortcutKeysActInTheCompactView) {
    Harness h;
    Form1& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F7);
    ASSERT_EQ(f.outerHeightTwips(), 800);
    QTest::keyClick(&f, Qt::Key_F5);
    EXPECT_EQ(f.lblIDStatus->text(), QStringLiteral("Stop QSO"));
    EXPECT_TRUE(f.mnuItemStartStop->isChecked());
    QTest::keyClick(&f, Qt::Key_F4);
    EXPECT_FALSE(f.mnuItemWWV->isChecked());
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_FALSE(f.mnuItemSilent->isChecked());
    QTest::keyClick(&f, Qt::Key_F3);
    EXPECT_FALSE(f.mnuItemID->isChecked());
    QTest::keyClick(&f, Qt::Key_F8);
    EXPECT_EQ(h.windows.endCount, 1);
}

// Escape on the main window follows the rules of a click on its surface, so
// the keyboard finds its way back from the compact view; F7 keeps hiding.
TEST(MainWindow, EscapeActsAsAClickOnTheSurface) {
    struct Case {
        const char* name;
        std::function<void(Form1&)> before;
        double heightAfterEscape;
        bool menusAfterEscape;
    } cases[] = {
        {"compact view by F7", [](Form1& f) { QTest::keyClick(&f, Qt::Key_F7); }, 1145, true},
        {"full view", [](Form1&) {}, 800, false},
        {"compact, dragged taller",
         [](Form1& f) {
             QTest::keyClick(&f, Qt::Key_F7);
             f.resize(f.width(), f.height() + 20);
         },
         800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        Form1& f = h.startWithZone();
        QApplication::setActiveWindow(&f);
        c.before(f);
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_DOUBLE_EQ(f.outerHeightTwips(), c.heightAfterEscape);
        EXPECT_EQ(menusShown(f), c.menusAfterEscape);
        // Wherever the focus is in the window.
        f.Picture1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(menusShown(f), !c.menusAfterEscape);
    }
}

// The reminder's start/stop picture takes the focus from the keyboard and
// Space or Enter press it; the two clocks carry names for screen readers.
TEST(MainWindow, TheStartStopPictureWorksFromTheKeyboardAndTheClocksHaveNames) {
    Harness h;
    Form1& f = h.startWithZone();
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.Picture1->focusPolicy(), Qt::StrongFocus);
    for (ClickLabel* l : {f.lblUTC, f.lblUTCTime, f.lblLocalTime, f.lblLocal})
        EXPECT_EQ(l->focusPolicy(), Qt::NoFocus) << l->objectName().toStdString();
    f.setFocus();
    QTest::keyClick(&f, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.Picture1);
    struct Case {
        Qt::Key key;
        const char* status;
    } cases[] = {{Qt::Key_Space, "Stop QSO"}, {Qt::Key_Return, "Start QSO"}, {Qt::Key_Enter, "Stop QSO"}};
    for (const Case& c : cases) {
        QTest::keyClick(f.Picture1, c.key);
        EXPECT_EQ(f.lblIDStatus->text(), QString::fromLatin1(c.status)) << c.key;
        EXPECT_EQ(f.mnuItemStartStop->isChecked(), QString::fromLatin1(c.status) == QLatin1String("Stop QSO"));
    }
    // Other keys do not press it.
    QTest::keyClick(f.Picture1, Qt::Key_A);
    EXPECT_EQ(f.lblIDStatus->text(), QStringLiteral("Stop QSO"));
    EXPECT_EQ(f.lblUTCTime->accessibleName(), QStringLiteral("UTC time"));
    EXPECT_EQ(f.lblLocalTime->accessibleName(), QStringLiteral("Local time"));
}

TEST(MainWindow, CloseSavesEverythingAndEndsExitSkipsTheAlarmKeys) {
    {
        Harness h;
        h.store(QStringLiteral("IDAlarm"), QStringLiteral("/old/id.wav"));
        h.store(QStringLiteral("TimeZone"), QStringLiteral("13"));
        Form1& f = h.start();
        h.state.IDAlarm = QStringLiteral("/new/id.wav");
        f.close();
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/new/id.wav"));
        EXPECT_EQ(h.stored(QStringLiteral("WWVAlarm")), QStringLiteral("default.wav"));
        EXPECT_EQ(h.stored(QStringLiteral("mnuItemWWV")), QStringLiteral("True"));
    }
    {
        Harness h;
        h.store(QStringLiteral("IDAlarm"), QStringLiteral("/old/id.wav"));
        h.store(QStringLiteral("TimeZone"), QStringLiteral("13"));
        Form1& f = h.start();
        h.state.IDAlarm = QStringLiteral("/new/id.wav");
        f.mnuItemID->trigger();
        f.mnuItemExit->trigger();
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/old/id.wav")) << "Exit keeps the alarm keys";
        EXPECT_FALSE(h.hasStored(QStringLiteral("WWVAlarm")));
        EXPECT_EQ(h.stored(QStringLiteral("mnuItemID")), QStringLiteral("False"));
        // The program ended inside Exit: a later close does not run the
        // close sequence as well.
        f.close();
        EXPECT_EQ(h.windows.endCount, 1);
        EXPECT_EQ(h.stored(QStringLiteral("IDAlarm")), QStringLiteral("/old/id.wav"));
    }
}
