// SPDX-License-Identifier: GPL-3.0-or-later
// The large clock view: entering and leaving it (the view, place and size
// put back, the setting kept only once used), digits that grow with the
// window, the countdown and an alarm's caption shown in it, full screen and
// the silent flash, and the mark of a clock out of step.
#include "support/TestPlatform.h"

#include "ui/ClickLabel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <random>

using namespace lumetick;
using namespace lumetick::test;

namespace {

// The window system answers what the program asked, and the program takes
// in the answers (a change of view held for one of them goes on).
void windowSystemAnswers() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

bool menusShown(MainWindow& f) {
    bool all = true;
    for (QMenu* m : {menu(f, "mnuFile"), menu(f, "mnuSettings"), menu(f, "mnuOptions"), menu(f, "mnuHelp")})
        all = all && m->menuAction()->isVisible();
    return all;
}

bool largeViewShown(MainWindow& f) { return named<QWidget>(f, "LargeClock")->isVisible(); }

// The window as the program holds it outside the large view.
struct Home {
    double left, top, width, height;
    bool menus;
    bool operator==(const Home&) const = default;
};
Home homeOf(MainWindow& f) {
    const WindowGeometry& g = f.outerGeometry();
    return {g.left(), g.top(), g.width(), g.heldHeight(), menusShown(f)};
}
std::ostream& operator<<(std::ostream& os, const Home& h) {
    return os << h.left << "," << h.top << " " << h.width << "x" << h.height << (h.menus ? " menus" : " no menus");
}

// The height in pixels of what is drawn in a label's text colour, read from
// a picture of the label as the screen would show it; and whether the ink
// stays clear of the label's edges (nothing cut).
struct Ink {
    int height = 0;
    bool inside = false;
};
Ink inkOf(ClickLabel* l) {
    const QImage img = l->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor text = l->palette().color(QPalette::WindowText);
    int top = -1, bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() < 128 || std::abs(c.red() - text.red()) > 60 || std::abs(c.green() - text.green()) > 60
                || std::abs(c.blue() - text.blue()) > 60)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    if (top < 0)
        return {};
    return {bottom - top + 1, top > 0 && left > 0 && bottom < img.height() - 1 && right < img.width() - 1};
}

void pressKey(MainWindow& f, Qt::Key key) {
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, key);
}

} // namespace

// F9 or File > Large Clock, from each view; then back by the same key, the
// menu item or Escape: the view, place and size are exactly those of before,
// and the compact view's click still finds its way.
TEST(LargeView, LeavingPutsBackTheViewPlaceAndSizeOfBefore) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> before;
        std::function<void(MainWindow&)> enter;
        std::function<void(MainWindow&)> leave;
    } cases[] = {
        {"full view, F9 and F9", [](MainWindow&) {}, [](MainWindow& f) { pressKey(f, Qt::Key_F9); },
         [](MainWindow& f) { pressKey(f, Qt::Key_F9); }},
        {"compact view, menu item and Escape", [](MainWindow& f) { pressKey(f, Qt::Key_F7); },
         [](MainWindow& f) { action(f, "mnuItemLargeClock")->trigger(); },
         [](MainWindow& f) { pressKey(f, Qt::Key_Escape); }},
        {"moved, dragged taller, F11 and Escape twice",
         [](MainWindow& f) {
             f.outerGeometry().setLeft(3000);
             f.outerGeometry().setTop(1500);
             windowSystemAnswers();
             f.resize(f.width() + 30, f.height() + 25);
             windowSystemAnswers();
         },
         [](MainWindow& f) { pressKey(f, Qt::Key_F11); },
         [](MainWindow& f) {
             pressKey(f, Qt::Key_Escape);
             EXPECT_TRUE(largeViewShown(f)) << "the first Escape leaves the full screen only";
             pressKey(f, Qt::Key_Escape);
         }},
        {"compact view, F11 and the menu item", [](MainWindow& f) { action(f, "mnuItemHideMenus")->trigger(); },
         [](MainWindow& f) { action(f, "mnuItemFullScreen")->trigger(); },
         [](MainWindow& f) { action(f, "mnuItemLargeClock")->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        c.before(f);
        windowSystemAnswers();
        const Home before = homeOf(f);
        const QSize sizeBefore = f.size();
        c.enter(f);
        windowSystemAnswers();
        EXPECT_TRUE(largeViewShown(f));
        EXPECT_TRUE(action(f, "mnuItemLargeClock")->isChecked());
        EXPECT_TRUE(menusShown(f)) << "the menus are reachable in the large view";
        EXPECT_FALSE(label(f, "lblUTCTime")->isVisible());
        EXPECT_GT(f.width(), 3 * sizeBefore.width() / 2);
        EXPECT_GT(f.height(), 3 * sizeBefore.height());
        // The user makes it another size meanwhile.
        if (!(f.windowState() & Qt::WindowFullScreen))
            f.resize(f.width() - 100, f.height() + 50);
        windowSystemAnswers();
        c.leave(f);
        windowSystemAnswers();
        EXPECT_FALSE(largeViewShown(f));
        EXPECT_FALSE(action(f, "mnuItemLargeClock")->isChecked());
        EXPECT_FALSE(action(f, "mnuItemFullScreen")->isChecked());
        EXPECT_FALSE(f.windowState() & Qt::WindowFullScreen);
        EXPECT_TRUE(label(f, "lblUTCTime")->isVisible());
        EXPECT_EQ(homeOf(f), before);
        EXPECT_EQ(f.size(), sizeBefore);
        // The compact view's rule goes on from where it was.
        const bool wasCompact = before.height == 800;
        QTest::mouseClick(surfaceOf(f), Qt::LeftButton, {},
                          QPoint(surfaceOf(f)->width() - 3, surfaceOf(f)->height() - 3));
        EXPECT_EQ(f.outerGeometry().heldHeight(), wasCompact ? 1145 : 800);
        EXPECT_EQ(menusShown(f), wasCompact);
    }
}

// F9 and F11 faster than the window system answers, with its answers
// arriving between some of the keys or only after all of them; then Escape
// twice. The large view comes back at the place and size it had, and then
// the window in the view, place and size it had.
TEST(LargeView, FastKeysLeaveTheViewsAsTheyWere) {
    struct Case {
        const char* name;
        int keys;
        int answersEvery; // keys between the window system's answers; 0: none until the end
    } cases[] = {
        {"no answer during the keys", 400, 0}, {"an answer after each key", 400, 1},
        {"an answer after every third key", 400, 3}, {"an answer after every seventh key", 400, 7},
        {"three keys", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.store(QStringLiteral("PositionTop"), QStringLiteral("3000"));
        h.store(QStringLiteral("PositionLeft"), QStringLiteral("4500"));
        MainWindow& f = h.startWithZone();
        windowSystemAnswers();
        const Home before = homeOf(f);
        const QRect frameBefore = f.frameGeometry();
        pressKey(f, Qt::Key_F9);
        windowSystemAnswers();
        const QRect largeBefore = f.frameGeometry();
        pressKey(f, Qt::Key_F9);
        windowSystemAnswers();
        ASSERT_EQ(f.frameGeometry(), frameBefore);

        // F9 and F11 in an order of their own, ending in the full screen.
        std::mt19937 order(30);
        bool full = false;
        for (int i = 0; i < c.keys || !full; ++i) {
            const bool f9 = i < c.keys && order() % 2 == 0;
            pressKey(f, f9 ? Qt::Key_F9 : Qt::Key_F11);
            // F9 leaves the full screen too; F11 switches it.
            full = !f9 && !full;
            if (c.answersEvery > 0 && i % c.answersEvery == 0)
                windowSystemAnswers();
        }
        EXPECT_TRUE(action(f, "mnuItemFullScreen")->isChecked()) << "the ticks follow the keys";
        EXPECT_TRUE(action(f, "mnuItemLargeClock")->isChecked());
        windowSystemAnswers();
        EXPECT_TRUE(f.windowState() & Qt::WindowFullScreen);

        pressKey(f, Qt::Key_Escape);
        windowSystemAnswers();
        EXPECT_TRUE(largeViewShown(f));
        EXPECT_FALSE(f.windowState() & Qt::WindowFullScreen);
        EXPECT_EQ(f.frameGeometry(), largeBefore);
        pressKey(f, Qt::Key_Escape);
        windowSystemAnswers();
        EXPECT_FALSE(largeViewShown(f));
        EXPECT_EQ(homeOf(f), before);
        EXPECT_EQ(f.frameGeometry(), frameBefore);
    }
}

// The large view takes any size up to the screen's free area: a larger one,
// asked by the program (a size kept from before) or given by the window
// system, is cut to the free area, and the view left and shown again
// comes back within it.
TEST(LargeView, ASizeLargerThanTheFreeAreaIsCut) {
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> ask;
    } cases[] = {
        {"asked by the program",
         [](MainWindow& f) {
             f.outerGeometry().setWidth(10000 * 15);
             f.outerGeometry().setHeight(10000 * 15);
         }},
        {"given by the window system", [](MainWindow& f) { f.windowHandle()->resize(10000, 10000); }},
        {"given taller only", [](MainWindow& f) { f.windowHandle()->resize(f.width(), 10000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        MainWindow& f = h.startWithZone();
        pressKey(f, Qt::Key_F9);
        windowSystemAnswers();
        const QRect free = f.screen()->availableGeometry();
        c.ask(f);
        windowSystemAnswers();
        EXPECT_LE(f.frameGeometry().width(), free.width());
        EXPECT_LE(f.frameGeometry().height(), free.height());
        EXPECT_GT(f.height(), free.height() / 2) << "the view keeps a size of its own";
        pressKey(f, Qt::Key_F9);
        windowSystemAnswers();
        pressKey(f, Qt::Key_F9);
        windowSystemAnswers();
        EXPECT_TRUE(free.contains(f.frameGeometry()));
    }
}

// mnuItemLargeClock: nothing is written while the large view was never
// shown; once shown it is written (left again: False), and the next start
// opens in it if it was shown at the close. The position kept is the one
// the window goes back to.
TEST(LargeView, TheSettingIsWrittenOnlyOnceTheViewWasUsed) {
    struct Case {
        const char* name;
        const char* stored; // nullptr: not in the file
        std::function<void(MainWindow&)> use;
        const char* expected; // nullptr: not in the file
    } cases[] = {
        {"never used", nullptr, [](MainWindow&) {}, nullptr},
        {"shown and left", nullptr,
         [](MainWindow& f) {
             pressKey(f, Qt::Key_F9);
             pressKey(f, Qt::Key_F9);
         },
         "False"},
        {"closed in it", nullptr, [](MainWindow& f) { pressKey(f, Qt::Key_F9); }, "True"},
        {"closed in full screen", nullptr, [](MainWindow& f) { pressKey(f, Qt::Key_F11); }, "True"},
        {"stored off, left alone", "False", [](MainWindow&) {}, "False"},
        {"stored on, left", "True", [](MainWindow& f) { pressKey(f, Qt::Key_Escape); }, "False"},
        {"stored on, kept", "True", [](MainWindow&) {}, "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.store(QStringLiteral("PositionTop"), QStringLiteral("1500"));
        h.store(QStringLiteral("PositionLeft"), QStringLiteral("2250"));
        if (c.stored)
            h.store(QStringLiteral("mnuItemLargeClock"), QString::fromLatin1(c.stored));
        MainWindow& f = h.startWithZone();
        windowSystemAnswers();
        EXPECT_EQ(largeViewShown(f), c.stored && QLatin1String(c.stored) == QLatin1String("True"))
            << "the start opens in the stored view";
        c.use(f);
        windowSystemAnswers();
        f.close();
        if (c.expected) {
            EXPECT_EQ(h.stored(QStringLiteral("mnuItemLargeClock")), QString::fromLatin1(c.expected));
        } else {
            EXPECT_FALSE(h.hasStored(QStringLiteral("mnuItemLargeClock")));
        }
        EXPECT_EQ(h.stored(QStringLiteral("PositionTop")), QStringLiteral("1500"));
        EXPECT_EQ(h.stored(QStringLiteral("PositionLeft")), QStringLiteral("2250"));
    }
}

// A program that never shows the large view leaves a stored file exactly as
// it was, byte for byte.
TEST(LargeView, AFileOfBeforeStaysByteForByte) {
    Harness h;
    h.startWithZone();
    h.form->close();
    QFile first(h.iniPath());
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    first.close();
    h.restartProgram();
    MainWindow& f = h.start();
    windowSystemAnswers();
    f.close();
    QFile second(h.iniPath());
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), bytes);
}

// The digits grow with the window, measured on a picture of the clocks: at
// least 18 % of the window's height for a window of the screen's shape
// (200 px at 1920 x 1080, readable across a shack on a 24-inch screen), and
// never cut at the edges of their place.
TEST(LargeView, TheDigitsGrowWithTheWindow) {
    struct Case {
        QSize window;
        int minDigits;
    } cases[] = {
        {{480, 270}, 48},    {{800, 450}, 81},   {{1280, 720}, 130},
        {{1920, 1080}, 200}, {{1920, 400}, 100}, {{700, 1000}, 80},
    };
    Harness h(QDateTime(QDate(2026, 12, 12), QTime(18, 38, 48)));
    MainWindow& f = h.startWithZone();
    h.runFor(1000);
    pressKey(f, Qt::Key_F9);
    int last = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        // The window at that outer size, as the program sets one (a size
        // the user drags in the first second after the show is set back).
        f.outerGeometry().setWidth(c.window.width() * 15);
        f.outerGeometry().setHeight(c.window.height() * 15);
        windowSystemAnswers();
        ASSERT_EQ(f.frameGeometry().size(), c.window);
        for (const char* name : {"lblUTCTimeLarge", "lblLocalTimeLarge"}) {
            SCOPED_TRACE(name);
            ClickLabel* clock = label(f, name);
            ASSERT_FALSE(clock->text().isEmpty());
            const Ink ink = inkOf(clock);
            EXPECT_GE(ink.height, c.minDigits);
            EXPECT_TRUE(ink.inside) << "the digits are whole";
        }
        if (c.window.width() * 9 == c.window.height() * 16) {
            EXPECT_GT(inkOf(label(f, "lblLocalTimeLarge")).height, last) << "a larger window, larger digits";
            last = inkOf(label(f, "lblLocalTimeLarge")).height;
        }
    }
    // The ticks show new times in the fitted font: it is fitted to the size,
    // not again at every second.
    const QFont fitted = label(f, "lblLocalTimeLarge")->font();
    const QString before = label(f, "lblLocalTimeLarge")->text();
    h.runFor(3000);
    EXPECT_NE(label(f, "lblLocalTimeLarge")->text(), before);
    EXPECT_EQ(label(f, "lblLocalTimeLarge")->font(), fitted);
}

// While the reminder runs its countdown shows under the clocks (a full
// screen has no title bar), and goes with the reminder.
TEST(LargeView, TheCountdownShowsWhileTheReminderRuns) {
    Harness h;
    MainWindow& f = h.startWithZone();
    pressKey(f, Qt::Key_F11);
    ClickLabel* line = label(f, "lblTitleLarge");
    h.runFor(1000);
    EXPECT_FALSE(line->isVisible()) << "nothing but \"Lumetick\" to say";
    pressKey(f, Qt::Key_F5);
    h.runFor(1000);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("( 10 ) Lumetick"));
    h.runFor(3 * 60 * 1000);
    EXPECT_EQ(line->text(), QStringLiteral("( 7 ) Lumetick"));
    EXPECT_EQ(line->text(), f.windowTitle());
    EXPECT_GE(inkOf(line).height, 5);
    pressKey(f, Qt::Key_F5);
    h.runFor(1500);
    EXPECT_FALSE(line->isVisible());
}

// An alarm in the large view: its caption is the window's title and shows
// under the clocks while the sound plays; the silent flash runs and leaves
// the window as it found it, full screen included.
TEST(LargeView, AnAlarmShowsItsCaptionAndFlashesInTheLargeView) {
    struct Case {
        const char* name;
        Qt::Key key;
    } cases[] = {{"large view", Qt::Key_F9}, {"full screen", Qt::Key_F11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(QDateTime(QDate(2026, 12, 12), QTime(10, 16, 50)));
        MainWindow& f = h.startWithZone();
        action(f, "mnuItemWWV")->setChecked(true);
        action(f, "mnuItemSilent")->setChecked(true);
        pressKey(f, c.key);
        windowSystemAnswers();
        const Qt::WindowStates state = f.windowState() & ~Qt::WindowActive;
        const QSize size = f.size();
        int stateChanges = 0;
        QString title, line;
        h.sound.lengthMs = 4000;
        h.sound.duringSound = [&] {
            title = f.windowTitle();
            line = label(f, "lblTitleLarge")->text();
        };
        struct Counter : QObject {
            int* n;
            bool eventFilter(QObject*, QEvent* e) override {
                *n += e->type() == QEvent::WindowStateChange;
                return false;
            }
        } counter;
        counter.n = &stateChanges;
        f.installEventFilter(&counter);
        h.runUntil(QTime(10, 17, 5));
        windowSystemAnswers();
        f.removeEventFilter(&counter);
        ASSERT_EQ(h.sound.played.size(), 1u);
        EXPECT_EQ(h.sound.played[0].title, QStringLiteral("WWV Announcement"));
        EXPECT_EQ(title, QStringLiteral("WWV Announcement"));
        EXPECT_EQ(line, QStringLiteral("WWV Announcement"));
        EXPECT_GE(stateChanges, 6) << "the window flashed";
        EXPECT_EQ(f.windowState() & ~Qt::WindowActive, state) << "the flash ends in the state it found";
        EXPECT_TRUE(largeViewShown(f));
        EXPECT_EQ(action(f, "mnuItemFullScreen")->isChecked(), c.key == Qt::Key_F11);
        if (c.key == Qt::Key_F9)
            EXPECT_EQ(f.size(), size);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Lumetick"));
        EXPECT_FALSE(label(f, "lblTitleLarge")->isVisible());
    }
}

// A clock out of step is marked beside "UTC" by a mark of its own, with the
// state in its tooltip; the caption keeps its text, colour and font (no
// underline that would read as a link). In step, the mark goes.
TEST(LargeView, TheSyncMarkStandsBesideUtcInEveryView) {
    Harness h;
    h.clockSync.status = {ClockSyncStatus::State::NotSynchronised, 0};
    MainWindow& f = h.startWithZone();
    h.runFor(1000);
    ClickLabel* caption = label(f, "lblUTC");
    QWidget* mark = named<QWidget>(f, "imgClockSync");
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->toolTip(), QStringLiteral("System clock NOT synchronised"));
    EXPECT_FALSE(caption->font().underline());
    EXPECT_EQ(caption->font(), label(f, "lblLocal")->font());
    EXPECT_EQ(caption->foreColor(), kBlue);
    EXPECT_EQ(caption->text(), QStringLiteral("UTC"));
    // Beside the caption, clear of the clock's digits and inside the window.
    ClickLabel* clock = label(f, "lblUTCTime");
    EXPECT_LE(mark->geometry().left() - caption->geometry().right(), 4);
    const QFontMetrics fm(clock->font());
    const int digitsLeft = clock->geometry().center().x() - fm.horizontalAdvance(clock->text()) / 2;
    EXPECT_LT(mark->geometry().right(), digitsLeft);
    EXPECT_GE(mark->width(), 5);

    pressKey(f, Qt::Key_F9);
    QWidget* largeMark = named<QWidget>(f, "imgClockSyncLarge");
    EXPECT_FALSE(mark->isVisible());
    EXPECT_TRUE(largeMark->isVisible());
    EXPECT_EQ(largeMark->toolTip(), QStringLiteral("System clock NOT synchronised"));
    EXPECT_FALSE(label(f, "lblUTCLarge")->font().underline());
    EXPECT_GE(largeMark->height(), label(f, "lblUTCLarge")->height() / 3);
    EXPECT_GT(largeMark->geometry().left(), label(f, "lblUTCLarge")->geometry().center().x());

    h.clockSync.status = {ClockSyncStatus::State::Synchronised, 2000};
    h.runFor(61 * 1000);
    EXPECT_FALSE(largeMark->isVisible());
    pressKey(f, Qt::Key_F9);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(caption->toolTip(), QString());
}
