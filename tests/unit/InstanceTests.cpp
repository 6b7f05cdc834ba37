// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, and a second start handing over to the running program.
#include "core/CommandLine.h"
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace lumetick;

TEST(CommandLine, AnswersHelpVersionAndUnknownOptions) {
    struct Case {
        QStringList args;
        std::optional<int> status;
        const char* outStart; // the start of standard output, or nullptr for none
        const char* errStart; // the start of standard error, or nullptr for none
    } cases[] = {
        {{"lumetick"}, std::nullopt, nullptr, nullptr},
        {{"lumetick", "--help"}, 0, "Usage: lumetick [options]", nullptr},
        {{"lumetick", "-h"}, 0, "Usage: lumetick [options]", nullptr},
        {{"lumetick", "--version"}, 0, "Lumetick 1.22\n", nullptr},
        {{"lumetick", "-v"}, 0, "Lumetick 1.22\n", nullptr},
        {{"lumetick", "--frobnicate"}, 2, nullptr, "lumetick: Unknown option 'frobnicate'.\nUsage: lumetick [options]"},
        {{"lumetick", "-x"}, 2, nullptr, "lumetick: Unknown option 'x'.\nUsage: lumetick [options]"},
        {{"lumetick", "stray"}, 2, nullptr, "lumetick: Unexpected argument 'stray'.\nUsage: lumetick [options]"},
        {{"lumetick", "--version=3"}, 2, nullptr, "lumetick: Unexpected value after '--version'.\nUsage: lumetick [options]"},
        // Qt's own options pass to the application object.
        {{"lumetick", "-platform", "offscreen"}, std::nullopt, nullptr, nullptr},
        {{"lumetick", "-style=fusion", "-reverse", "--display", ":3"}, std::nullopt, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CommandLineOutcome o = readCommandLine(c.args, QStringLiteral("Lumetick"), QStringLiteral("1.22"));
        EXPECT_EQ(o.exitStatus, c.status);
        if (c.outStart)
            EXPECT_TRUE(o.standardOutput.startsWith(QString::fromLatin1(c.outStart))) << o.standardOutput.toStdString();
        else
            EXPECT_EQ(o.standardOutput, QString());
        if (c.errStart)
            EXPECT_TRUE(o.standardError.startsWith(QString::fromLatin1(c.errStart))) << o.standardError.toStdString();
        else
            EXPECT_EQ(o.standardError, QString());
    }
    const QString help =
        readCommandLine({QStringLiteral("/usr/bin/lumetick"), QStringLiteral("--help")}, QStringLiteral("Lumetick"), QStringLiteral("1.22"))
            .standardOutput;
    EXPECT_TRUE(help.startsWith(QLatin1String("Usage: lumetick [options]\n")));
    EXPECT_TRUE(help.contains(QLatin1String("--version")));
    EXPECT_FALSE(help.contains(QLatin1String("platform"))) << "Qt's own options stay out of the help";
}

namespace {

// A second start in a thread of its own, as another process would be: it
// blocks in its wait while the running one answers from its event loop.
bool secondStart(const QString& path) {
    bool handedOver = false;
    std::unique_ptr<QThread> t(QThread::create([&] {
        SingleInstance later(path);
        handedOver = later.handOverToRunning();
    }));
    t->start();
    while (!t->wait(10))
        QCoreApplication::processEvents();
    return handedOver;
}

} // namespace

TEST(SingleInstance, ASecondStartAsksTheFirstForItsWindowAndEnds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    SingleInstance first(path);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    ASSERT_FALSE(first.handOverToRunning()) << "nobody runs yet: this one is the first";
    EXPECT_TRUE(first.listening());
    EXPECT_TRUE(secondStart(path));
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(secondStart(path));
    EXPECT_EQ(raised.count(), 2);
}

TEST(SingleInstance, ASocketLeftByAKilledProgramDoesNotBlockAStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    // A socket bound and never answered again, as a killed program leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    SingleInstance next(path);
    EXPECT_FALSE(next.handOverToRunning());
    EXPECT_TRUE(next.listening());
    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    EXPECT_TRUE(secondStart(path));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, EachRuntimeFolderHasItsOwnSocket) {
    QTemporaryDir a, b;
    qputenv("XDG_RUNTIME_DIR", a.path().toLocal8Bit());
    const QString inA = SingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", b.path().toLocal8Bit());
    const QString inB = SingleInstance::defaultSocketPath();
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(inA, a.filePath(QStringLiteral("lumetick-%1").arg(::getuid())));
    EXPECT_EQ(inB, b.filePath(QStringLiteral("lumetick-%1").arg(::getuid())));
}
