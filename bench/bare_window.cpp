// SPDX-License-Identifier: GPL-3.0-or-later
// The bare Qt window as a program of its own, for the whole-process
// measurements beside the real binary.
#include "BareWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return app.exec();
}
