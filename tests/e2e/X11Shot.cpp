// SPDX-License-Identifier: GPL-3.0-or-later
// Takes a picture of part of the X display, as a screenshot tool does:
//   x11-shot FILE X Y WIDTH HEIGHT   writes that area of the screen to FILE
//                                    (PNG), in the screen's own pixels
//   x11-shot --window ID FILE X Y WIDTH HEIGHT
//                                    the same of one window's own contents,
//                                    X and Y within the window (also where
//                                    the screen itself has none: Xwayland)
//   x11-shot --background FILE       prints the relative luminance (0 to 1,
//                                    as WCAG computes it) of the colour that
//                                    most of the picture FILE has
// Status 0 when the picture was written, 1 when it was not, 2 on a usage
// error.
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
double linear(int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int printBackground(const char* file) {
    const QImage img = QImage(QString::fromLocal8Bit(file)).convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return 1;
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y)];
    QRgb most = 0;
    int n = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > n) {
            n = it.value();
            most = it.key();
        }
    std::printf("%.3f\n", 0.2126 * linear(qRed(most)) + 0.7152 * linear(qGreen(most)) + 0.0722 * linear(qBlue(most)));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--background") == 0)
        return printBackground(argv[2]);
    WId window = 0;
    if (argc == 8 && std::strcmp(argv[1], "--window") == 0) {
        window = WId(std::strtoul(argv[2], nullptr, 0));
        argv += 2;
        argc -= 2;
    }
    if (argc != 6) {
        std::fprintf(stderr, "usage: x11-shot [--window ID] FILE X Y WIDTH HEIGHT | x11-shot --background FILE\n");
        return 2;
    }
    // The display's own pixels: no scaling of this program's.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("QT_SCALE_FACTOR");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    const QPixmap shot = screen->grabWindow(window, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                                            std::atoi(argv[5]));
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    return 0;
}
