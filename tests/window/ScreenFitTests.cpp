// SPDX-License-Identifier: GPL-3.0-or-later
// Where the windows open: on the screen that holds the main window, and
// wholly inside that screen's available area, at scale 1 and 2. ctest runs
// this binary on two screens of 1280 x 1024 side by side (the offscreen
// platform's screen list), once at each scale.
#include "support/TestPlatform.h"

#include "ui/Twips.h"
#include "ui/AboutDialog.h"
#include "ui/AlarmOptionsDialog.h"
#include "ui/DialogSupport.h"
#include "ui/HelpViewer.h"
#include "ui/ReadMeViewer.h"
#include "ui/TransmitDialog.h"
#include "ui/ZoneDialog.h"

#include <QApplication>
#include <QFile>
#include <QScreen>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

// The windows and how each is opened; `place` is the described place of its
// frame's (or client area's) corner, in twips from the screen's corner.
struct Window {
    const char* name;
    const char* action;
    std::optional<ScreenPlace> place;
};
const Window kWindows[] = {
    {"FormAbout", "mnuItemAbout", ScreenPlace{5100, 3795}},
    {"frmAlarmOpts", "mnuItemAlarmSettings", ScreenPlace{4515, 4080}},
    {"frmTZone", "mnuItemTimeZone", ScreenPlace{6075, 3795, ScreenPlace::ClientArea}},
    {"frmHelp", "mnuReadMe", ScreenPlace{4905, 3420}},
    {"HelpViewer", nullptr, std::nullopt},
    {"frmTransmit", "mnuItemTransmit", std::nullopt},
};

QScreen* screenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    ADD_FAILURE() << "no screen " << name;
    return QGuiApplication::primaryScreen();
}

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

// Opens `w` from the main window `f` and hands the shown window to `check`.
void openAndCheck(Harness& h, MainWindow& f, const Window& w, const std::function<void(QWidget&)>& check) {
    if (w.action && QString::fromLatin1(w.action) == QLatin1String("mnuReadMe")) {
        action(f, w.action)->trigger();
        auto* v = f.findChild<ReadMeViewer*>();
        ASSERT_NE(v, nullptr);
        check(*v);
        v->close();
        return;
    }
    if (!w.action) {
        QFile guide(h.dir.filePath(QStringLiteral("Lumetick.hlp")));
        ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
        guide.write("<html><body><p>Help</p></body></html>");
        guide.close();
        HelpViewer* v = HelpViewer::showHelpFile(&f, guide.fileName());
        ASSERT_NE(v, nullptr);
        check(*v);
        v->close();
        return;
    }
    bool shown = false;
    h.windows.scripts.push_back([&](QWidget* d) {
        shown = true;
        check(*d);
    });
    action(f, w.action)->trigger();
    EXPECT_TRUE(shown) << w.name;
}

// The screen that holds most of a window, as the window system counts it.
QScreen* screenOf(const QWidget& w) { return QGuiApplication::screenAt(w.frameGeometry().center()); }

void expectInside(const QWidget& w, QScreen* screen) {
    EXPECT_EQ(screenOf(w), screen);
    const QRect frame = w.frameGeometry();
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << text(frame) << " leaves " << text(area);
}

} // namespace

TEST(ScreenFit, TwoScreensOf1280By1024) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run with the two-screen configuration";
    const qreal scale = qApp->devicePixelRatio();
    EXPECT_EQ(screenNamed("left")->geometry(), QRect(0, 0, qRound(1280 / scale), qRound(1024 / scale)));
}

// Each window opens on the main window's screen, whichever that is, and
// stays wholly inside it; at scale 1 on a screen this size each keeps its
// described place, at scale 2 those that would run off the edge are moved in.
TEST(ScreenFit, EveryWindowOpensInsideTheMainWindowsScreen) {
    const bool scaled = qApp->devicePixelRatio() > 1.0;
    for (const char* screenName : {"left", "right"}) {
        for (const Window& w : kWindows) {
            SCOPED_TRACE(std::string(screenName) + " " + w.name);
            QScreen* screen = screenNamed(screenName);
            Harness h;
            MainWindow& f = h.startWithZone();
            // The main window stands near the top-left corner of the screen
            // (moved there: a stored position reaches the first screen only).
            f.windowHandle()->setGeometry(QRect(screen->geometry().topLeft() + QPoint(30, 30), f.size()));
            QCoreApplication::processEvents();
            ASSERT_EQ(screenOf(f), screen);
            expectInside(f, screen);
            openAndCheck(h, f, w, [&](QWidget& d) {
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(d.objectName(), QString::fromLatin1(w.name));
                expectInside(d, screen);
                if (!w.place)
                    return;
                const QPoint described = screen->geometry().topLeft()
                                         + QPoint(twipsToPixels(w.place->left, 96.0), twipsToPixels(w.place->top, 96.0));
                const QPoint corner = w.place->corner == ScreenPlace::Frame ? d.frameGeometry().topLeft()
                                                                            : d.geometry().topLeft();
                const QRect frameThere = d.frameGeometry().translated(described - corner);
                if (screen->availableGeometry().contains(frameThere))
                    EXPECT_EQ(corner, described) << "the described place fits and is kept";
                else
                    EXPECT_TRUE(scaled) << "every described place fits at scale 1";
            });
        }
    }
}

// A window shown again on the same screen stays where it was left; once the
// main window has gone to the other screen, the window follows it there.
TEST(ScreenFit, AWindowShownAgainFollowsTheMainWindow) {
    QScreen* left = screenNamed("left");
    QScreen* right = screenNamed("right");
    Harness h;
    MainWindow& f = h.startWithZone();
    QCoreApplication::processEvents();
    ASSERT_EQ(screenOf(f), left);
    QPoint first;
    openAndCheck(h, f, kWindows[0], [&](QWidget& d) {
        expectInside(d, left);
        first = d.pos();
    });
    openAndCheck(h, f, kWindows[0], [&](QWidget& d) { EXPECT_EQ(d.pos(), first); });
    f.windowHandle()->setGeometry(QRect(right->geometry().topLeft() + QPoint(40, 40), f.size()));
    QCoreApplication::processEvents();
    ASSERT_EQ(screenOf(f), right);
    openAndCheck(h, f, kWindows[0], [&](QWidget& d) { expectInside(d, right); });
}

// The place for a frame: kept where it fits, moved in just far enough where
// it does not, its top-left corner inside where it is larger than the area.
TEST(ScreenFit, ClampedFrame) {
    const QRect area(1280, 0, 640, 512);
    struct Case {
        QRect frame;
        QRect expected;
    } cases[] = {
        {{1300, 20, 300, 200}, {1300, 20, 300, 200}},
        {{1800, 20, 300, 200}, {1620, 20, 300, 200}},
        {{1300, 400, 300, 200}, {1300, 312, 300, 200}},
        {{1000, -50, 300, 200}, {1280, 0, 300, 200}},
        {{1700, 400, 700, 600}, {1280, 0, 700, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.frame));
        EXPECT_EQ(clampedFrame(c.frame, area), c.expected);
    }
}
