// SPDX-License-Identifier: GPL-3.0-or-later
// Converts one of the project's XPM pictures to PNG for the icon theme, at
// build time, with Qt's own image readers and writers: the build needs no
// image tool of its own.
// Usage: lumetick_xpm2png IN.xpm OUT.png SIZE
#include <QCoreApplication>
#include <QImage>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() != 4) {
        err << "usage: lumetick_xpm2png IN.xpm OUT.png SIZE\n";
        return 2;
    }
    bool sizeOk = false;
    const int size = args[3].toInt(&sizeOk);
    QImage image(args[1], "XPM");
    if (image.isNull()) {
        err << "cannot read " << args[1] << "\n";
        return 1;
    }
    // Each theme size has a picture drawn for it; a mismatch means the wrong
    // file was named, not something to scale over.
    if (!sizeOk || image.width() != size || image.height() != size) {
        err << args[1] << " is " << image.width() << "x" << image.height() << ", not " << args[3] << "\n";
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (!image.save(args[2], "PNG")) {
        err << "cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}
