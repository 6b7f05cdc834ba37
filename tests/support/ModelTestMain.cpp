// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the model's tests: a QCoreApplication and GoogleTest, with
// no display, no widgets and no Qt Test.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // In the C locale, and in UTC unless the test names a zone.
    qputenv("LC_ALL", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
