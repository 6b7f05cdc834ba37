// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures on a scaled screen. ctest runs this binary with
// QT_SCALE_FACTOR=2: each picture must then be a drawing of twice its pixels,
// marked with the ratio 2, not a small bitmap enlarged (blurred by smooth
// scaling, or blocky when each pixel is doubled).
#include "support/TestPlatform.h"

#include "ui/AboutDialog.h"
#include "ui/ClickLabel.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

using namespace lumetick;
using namespace lumetick::test;

namespace {

// The drawings use 14 colours, each fully opaque, and transparency. A picture
// scaled smoothly has blended colours and partly transparent edges; one
// scaled by pixel doubling repeats every pixel in a 2 x 2 block.
void expectDrawnAt(const QPixmap& p, int logical, qreal ratio) {
    EXPECT_EQ(p.devicePixelRatio(), ratio);
    const int device = qRound(logical * ratio);
    ASSERT_EQ(p.size(), QSize(device, device)) << "the drawing for " << logical << " px at " << ratio;
    const QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    int blended = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qAlpha(c) != 0 && qAlpha(c) != 255)
                ++blended;
            else if (qAlpha(c) == 255)
                colours.insert(c);
        }
    EXPECT_EQ(blended, 0) << "partly transparent pixels: a smoothly scaled picture";
    EXPECT_LE(colours.size(), 14) << "more colours than the drawing has: a smoothly scaled picture";
    bool doubled = device % 2 == 0;
    for (int y = 0; doubled && y < device; y += 2)
        for (int x = 0; doubled && x < device; x += 2) {
            const QRgb c = img.pixel(x, y);
            doubled = img.pixel(x + 1, y) == c && img.pixel(x, y + 1) == c && img.pixel(x + 1, y + 1) == c;
        }
    EXPECT_FALSE(doubled) << "every pixel doubled: a small picture enlarged";
}

} // namespace

TEST(ScaledScreen, RunsAtAScaleOfTwo) { ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2 expected"; }

TEST(ScaledScreen, MainWindowAlarmClockAndIconAreDrawnAtTwice) {
    Harness h;
    MainWindow& f = h.startWithZone();
    expectDrawnAt(label(f, "Picture1")->pixmap(), 20, 2.0);
    EXPECT_EQ(label(f, "Picture1")->size(), QSize(20, 20)) << "the picture keeps its place and size in the window";
    expectDrawnAt(f.windowIcon().pixmap(QSize(32, 32), 2.0), 32, 2.0);
    expectDrawnAt(f.windowIcon().pixmap(QSize(16, 16), 2.0), 16, 2.0);
}

TEST(ScaledScreen, AboutBoxPicturesAreDrawnAtTwice) {
    Harness h;
    MainWindow& f = h.startWithZone();
    bool shown = false;
    h.windows.scripts.push_back([&](QWidget* w) {
        auto* d = qobject_cast<AboutDialog*>(w);
        ASSERT_NE(d, nullptr);
        shown = true;
        for (QLabel* img : {named<QLabel>(*d, "Image1"), named<QLabel>(*d, "Image2")}) {
            SCOPED_TRACE(img->objectName().toStdString());
            expectDrawnAt(img->pixmap(), 32, 2.0);
        }
        expectDrawnAt(d->windowIcon().pixmap(QSize(16, 16), 2.0), 16, 2.0);
    });
    action(f, "mnuItemAbout")->trigger();
    EXPECT_TRUE(shown);
}

// Every picture, at the sizes the windows show, for scales 1, 1.5 and 2.
TEST(ScaledScreen, EveryPictureHasADrawingForEachScale) {
    struct Case {
        Picture picture;
        const char* name;
        int size;
    };
    const Case cases[] = {
        {Picture::AlarmClock, "alarm clock", 20},
        {Picture::AlarmClock, "alarm clock", 16},
        {Picture::AlarmClock, "alarm clock", 32},
        {Picture::Stopwatch, "stopwatch", 16},
        {Picture::Stopwatch, "stopwatch", 32},
        {Picture::HelpBubble, "help bubble", 16},
        {Picture::HelpBubble, "help bubble", 32},
        {Picture::WallClock, "wall clock", 32},
        {Picture::Globe, "globe", 16},
        {Picture::Globe, "globe", 32},
    };
    for (const Case& c : cases)
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size) + " px at " + std::to_string(ratio));
            const QPixmap p = picturePixmap(c.picture, c.size, ratio);
            if (ratio == 1.0) {
                EXPECT_EQ(p.size(), QSize(c.size, c.size));
                EXPECT_EQ(p.devicePixelRatio(), 1.0);
            } else {
                expectDrawnAt(p, c.size, ratio);
            }
        }
}
