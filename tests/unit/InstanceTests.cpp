// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, and a second start handing over to the running program.
#include "core/CommandLine.h"
#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QThread>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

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

// Runs work in a thread while this one serves the event loop, as the
// running program does while another process talks to it.
template <typename Work>
void whileServing(Work work) {
    std::unique_ptr<QThread> t(QThread::create(work));
    t->start();
    while (!t->wait(10))
        QCoreApplication::processEvents();
}

int connectTo(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // A guard against a test that would hang: no answer in this time is a
    // failure, not a wait for ever.
    const timeval guard{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    return fd;
}

// What a peer heard after sending its bytes: the answer, and whether the
// running program then let go of it (end of stream), or kept it open.
struct Heard {
    QByteArray answer;
    bool letGo = false;
};

Heard readUntilEnd(int fd) {
    Heard heard;
    char buf[256];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            heard.answer.append(buf, n);
            continue;
        }
        // Closed with bytes of the peer's still unread, the connection
        // ends in a reset rather than an end of stream.
        heard.letGo = n == 0 || errno == ECONNRESET;
        return heard;
    }
}

Heard talk(const QString& path, const QByteArray& request) {
    Heard heard;
    whileServing([&] {
        const int fd = connectTo(path);
        if (fd < 0)
            return;
        ::send(fd, request.constData(), std::size_t(request.size()), MSG_NOSIGNAL);
        heard = readUntilEnd(fd);
        ::close(fd);
    });
    return heard;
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

TEST(SingleInstance, APeerThatSaysNothingOrTooMuchDoesNotHoldTheProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    SingleInstance first(path);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    ASSERT_FALSE(first.handOverToRunning());

    // Peers that connect and then stay: one silent, one that never ends its
    // line. They hold a connection each while everything below goes on.
    std::vector<int> waiting;
    for (const QByteArray& start : {QByteArray(), QByteArray("raise")}) {
        const int fd = connectTo(path);
        ASSERT_GE(fd, 0);
        ::send(fd, start.constData(), std::size_t(start.size()), MSG_NOSIGNAL);
        waiting.push_back(fd);
    }
    QCoreApplication::processEvents();

    struct Case {
        const char* what;
        QByteArray request;
        QByteArray answer;
        int raises;
    } cases[] = {
        {"the request", "raise\n", "ok\n", 1},
        {"a line of junk", "hello\n", "", 0},
        {"the request with something before it", "please raise\n", "", 0},
        {"a long line without end", QByteArray(4096, 'x'), "", 0},
        {"the request after a long line", QByteArray(4096, 'x') + "\nraise\n", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = int(raised.count());
        const Heard heard = talk(path, c.request);
        EXPECT_TRUE(heard.letGo) << "the running program kept the connection";
        EXPECT_EQ(heard.answer.toStdString(), c.answer.toStdString());
        EXPECT_EQ(raised.count() - before, c.raises);
    }

    // A later start is still answered, the waiting peers notwithstanding.
    const int before = int(raised.count());
    EXPECT_TRUE(secondStart(path));
    EXPECT_EQ(raised.count(), before + 1);
    EXPECT_TRUE(first.listening());
    for (int fd : waiting)
        ::close(fd);
}

TEST(SingleInstance, ThePeerOfAnotherUserIsNotAnswered) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to connect from a child process that has become the user nobody";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "this system has no user nobody";
    const uid_t otherUid = nobody->pw_uid;
    const gid_t otherGid = nobody->pw_gid;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    SingleInstance first(path);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    ASSERT_FALSE(first.handOverToRunning());
    // The socket file would keep the other user out; opened up here, the
    // running program itself must tell who is asking.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0777), 0);

    // The child reports by its exit status: 0 let go without an answer,
    // 1 answered, 2 could not connect, 3 kept waiting, 4 could not become
    // the other user.
    const QByteArray file = path.toLocal8Bit();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(otherGid) != 0 || ::setuid(otherUid) != 0)
            ::_exit(4);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, file.constData(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(2);
        const timeval guard{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        ::send(fd, "raise\n", 6, MSG_NOSIGNAL);
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        ::_exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : n > 0 ? 1 : 3);
    }
    int status = -1;
    whileServing([&] { ::waitpid(child, &status, 0); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "0 let go unanswered, 1 answered, 2 no connection, 3 kept, 4 no setuid";
    EXPECT_EQ(raised.count(), 0);

    // The user's own start is still answered.
    EXPECT_TRUE(secondStart(path));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, TheSocketFileIsTheUsersAloneAndGoesWithTheProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    // A usual umask, which would leave a new file readable by everyone.
    const mode_t oldMask = ::umask(022);
    {
        SingleInstance first(path);
        ASSERT_FALSE(first.handOverToRunning());
        struct stat st {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << "mode " << std::oct << (st.st_mode & 0777);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(::umask(022), 022u) << "the program's umask is as it was";
    }
    ::umask(oldMask);
    EXPECT_FALSE(QFileInfo::exists(path)) << "the socket file stays after the program has ended";
}

TEST(SingleInstance, ANameWithoutAFolderLiesInTheTemporaryFolder) {
    // Where the runtime folder's path is too long for a socket, the socket
    // has a bare name: in the temporary folder, with its lock beside it and
    // nothing in the folder the program was started from.
    QTemporaryDir temp, startedIn;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(startedIn.path()));
    {
        SingleInstance first(QStringLiteral("lumetick-test-bare"));
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        EXPECT_FALSE(first.handOverToRunning());
        EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("lumetick-test-bare"))).exists());
        EXPECT_TRUE(secondStart(QStringLiteral("lumetick-test-bare")));
        EXPECT_EQ(raised.count(), 1);
    }
    EXPECT_TRUE(QDir(startedIn.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QDir::setCurrent(oldDir);
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}
