// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, and a second start handing over to the running program.
#include "app/CommandLine.h"
#include "system/SingleInstance.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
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

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <csignal>
#include <sys/resource.h>
#include <thread>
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

// An argument of any length is named in the message by its first 60
// characters and an ellipsis, never echoed whole.
TEST(CommandLine, ALongArgumentIsCutInTheMessage) {
    const QString huge = QString(100 * 1024, QLatin1Char('a'));
    const QString cut = QString(60, QLatin1Char('a')) + QChar(0x2026);
    struct Case {
        QStringList args;
        QString problem;
    } cases[] = {
        {{"lumetick", huge}, "lumetick: Unexpected argument '" + cut + "'."},
        {{"lumetick", "--" + huge}, "lumetick: Unknown option '" + cut + "'."},
        {{"lumetick", "-x", "--" + huge}, "lumetick: Unknown options: x, " + cut + "."},
        {{"lumetick", "-x", "-y", "-z", "--" + huge}, QStringLiteral("lumetick: Unknown options: x, y, z, \u2026.")},
        {{"lumetick", "--version=" + huge}, "lumetick: Unexpected value after '--version'."},
        {{"lumetick", "-platform", "xcb", "stray"}, "lumetick: Unexpected argument 'stray'."},
    };
    const qsizetype usage =
        readCommandLine({QStringLiteral("lumetick"), QStringLiteral("--help")}, QStringLiteral("Lumetick"), QStringLiteral("1.22"))
            .standardOutput.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem.toStdString());
        const CommandLineOutcome o = readCommandLine(c.args, QStringLiteral("Lumetick"), QStringLiteral("1.22"));
        EXPECT_EQ(o.exitStatus, 2);
        EXPECT_EQ(o.standardError.section(QLatin1Char('\n'), 0, 0), c.problem);
        EXPECT_LT(o.standardError.size(), usage + 200) << "standard error holds " << o.standardError.size() << " characters";
    }
    const QString program = QStringLiteral("/usr/bin/") + huge;
    const CommandLineOutcome o = readCommandLine({program, QStringLiteral("stray")}, QStringLiteral("Lumetick"), QStringLiteral("1.22"));
    EXPECT_TRUE(o.standardError.startsWith(cut + QStringLiteral(": Unexpected argument 'stray'.\n")));
    EXPECT_LT(o.standardError.size(), usage + 200);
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

namespace {

int listeningSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.toLocal8Bit().constData(), sizeof addr.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A server at a path that is not a running program of this user's: one
// that closes each connection at once, one that takes connections and
// never says a word, or one that answers every request as the program
// would.
class FakeServer {
public:
    enum class Manner { CloseAtOnce, SayNothing, AnswerOk };
    FakeServer(const QString& path, Manner manner) : fd_(listeningSocket(path)) {
        if (fd_ < 0)
            return;
        thread_ = std::thread([this, manner] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    continue;
                if (manner == Manner::SayNothing) {
                    held_.push_back(c);
                    continue;
                }
                if (manner == Manner::AnswerOk) {
                    char buf[16];
                    [[maybe_unused]] const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    ::send(c, "ok\n", 3, MSG_NOSIGNAL);
                }
                ::close(c);
            }
        });
    }
    ~FakeServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (int c : held_)
            ::close(c);
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<int> held_;
};

bool isSocket(const QString& path) {
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

} // namespace

// Whatever lies at the socket's path that is not this user's program
// answering is left over: the start replaces it, becomes the running
// program, and the next start hands over to it. The wait for a server
// that says nothing is bounded.
TEST(SingleInstance, WhateverIsLeftAtThePathIsReplaced) {
    using namespace std::chrono_literals;
    using Manner = FakeServer::Manner;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<FakeServer>(const QString& path, const QString& folder)> leave;
    } cases[] = {
        {"a link to a server that closes each connection",
         [](const QString& path, const QString& folder) {
             auto server = std::make_unique<FakeServer>(folder + QStringLiteral("/target"), Manner::CloseAtOnce);
             EXPECT_TRUE(QFile::link(folder + QStringLiteral("/target"), path));
             return server;
         }},
        {"a link to a server that answers",
         [](const QString& path, const QString& folder) {
             auto server = std::make_unique<FakeServer>(folder + QStringLiteral("/target"), Manner::AnswerOk);
             EXPECT_TRUE(QFile::link(folder + QStringLiteral("/target"), path));
             return server;
         }},
        {"a folder with a file in it",
         [](const QString& path, const QString&) {
             EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/inner")));
             QFile f(path + QStringLiteral("/inner/file"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return std::unique_ptr<FakeServer>();
         }},
        {"a plain file",
         [](const QString& path, const QString&) {
             QFile f(path);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return std::unique_ptr<FakeServer>();
         }},
        {"a server that closes each connection",
         [](const QString& path, const QString&) { return std::make_unique<FakeServer>(path, Manner::CloseAtOnce); }},
        {"a server that never answers",
         [](const QString& path, const QString&) { return std::make_unique<FakeServer>(path, Manner::SayNothing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumetick-test"));
        const std::unique_ptr<FakeServer> server = c.leave(path, dir.path());
        if (server) {
            ASSERT_TRUE(server->ok());
        }
        SingleInstance next(path, nullptr, 500ms);
        QSignalSpy raised(&next, &SingleInstance::raiseRequested);
        EXPECT_FALSE(next.handOverToRunning()) << "what was there was taken for the running program";
        EXPECT_TRUE(next.listening());
        EXPECT_TRUE(isSocket(path));
        EXPECT_TRUE(secondStart(path));
        EXPECT_EQ(raised.count(), 1);
        if (server && QFileInfo::exists(dir.filePath(QStringLiteral("target")))) {
            EXPECT_TRUE(isSocket(dir.filePath(QStringLiteral("target")))) << "the link's target was touched";
        }
    }
}

// A server of another user that answers as the program would, even with
// its socket file given to this user, is not taken for the running
// program: the start reads who the server is from the kernel.
TEST(SingleInstance, AServerOfAnotherUserIsNotTheRunningProgram) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run a server as the user nobody";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        GTEST_SKIP() << "this system has no user nobody";
    QTemporaryDir dir, open;
    ASSERT_EQ(::chmod(open.path().toLocal8Bit().constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    const QString made = open.filePath(QStringLiteral("server"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(4);
        const int fd = listeningSocket(made);
        if (fd < 0)
            ::_exit(2);
        ::chmod(made.toLocal8Bit().constData(), 0777);
        [[maybe_unused]] const ssize_t w = ::write(ready[1], "r", 1);
        for (;;) {
            const int c = ::accept(fd, nullptr, nullptr);
            char buf[16];
            [[maybe_unused]] const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            ::send(c, "ok\n", 3, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    ::close(ready[1]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1) << "the other user's server did not start";
    ::close(ready[0]);
    // Moved into this user's folder and given to this user: only the
    // server's credentials tell.
    ASSERT_EQ(::rename(made.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    ASSERT_EQ(::lchown(path.toLocal8Bit().constData(), ::geteuid(), ::getegid()), 0);

    SingleInstance next(path);
    QSignalSpy raised(&next, &SingleInstance::raiseRequested);
    EXPECT_FALSE(next.handOverToRunning()) << "another user's server was taken for the running program";
    EXPECT_TRUE(next.listening());
    EXPECT_TRUE(secondStart(path));
    EXPECT_EQ(raised.count(), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The runtime folder holds the socket only when it is a folder of this
// user's alone, not a link, and the socket's path fits; otherwise a folder
// of the user's own in the temporary folder, made with mode 0700, holds a
// socket named after the runtime folder.
TEST(SingleInstance, TheSocketLiesInAFolderOfTheUsersAlone) {
    QTemporaryDir temp, runtimes;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString name = QStringLiteral("lumetick-%1").arg(::geteuid());
    const QString own = temp.filePath(name);

    auto folder = [&](const QString& sub, mode_t mode) {
        const QString f = runtimes.filePath(sub);
        EXPECT_TRUE(QDir().mkpath(f));
        EXPECT_EQ(::chmod(f.toLocal8Bit().constData(), mode), 0);
        return f;
    };
    const QString privateOne = folder(QStringLiteral("private"), 0700);
    const QString openOne = folder(QStringLiteral("open"), 0755);
    const QString linkToPrivate = runtimes.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(privateOne, linkToPrivate));
    const QString longOne = folder(QStringLiteral("a-runtime-folder-with-a-name-long-enough-that-a-socket-in-it-"
                                                  "would-not-fit-in-an-address"),
                                   0700);

    struct Case {
        const char* what;
        QString runtime; // null: unset
        bool inRuntime;
    } cases[] = {
        {"the user's own folder", privateOne, true},
        {"a folder others can enter", openOne, false},
        {"a link to the user's own folder", linkToPrivate, false},
        {"a path too long for a socket", longOne, false},
        {"a folder that is not there", runtimes.filePath(QStringLiteral("gone")), false},
        {"no runtime folder", QString(), false},
    };
    QStringList fallbacks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", c.runtime.toLocal8Bit());
        const QString path = SingleInstance::defaultSocketPath();
        if (c.inRuntime) {
            EXPECT_EQ(path, QDir(c.runtime).filePath(name));
            continue;
        }
        EXPECT_EQ(QFileInfo(path).absolutePath(), own);
        EXPECT_LE(path.toLocal8Bit().size(), 100);
        struct stat st {};
        ASSERT_EQ(::lstat(own.toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        fallbacks << path;
    }
    fallbacks.removeDuplicates();
    EXPECT_EQ(fallbacks.size(), 5) << "two runtime folders share a socket: " << fallbacks.join(u' ').toStdString();

    // The user's folder found open is closed to others; a link in its place
    // is not followed.
    qputenv("XDG_RUNTIME_DIR", openOne.toLocal8Bit());
    ASSERT_EQ(::chmod(own.toLocal8Bit().constData(), 0755), 0);
    EXPECT_EQ(QFileInfo(SingleInstance::defaultSocketPath()).absolutePath(), own);
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup), 0);
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(privateOne, own));
    EXPECT_FALSE(SingleInstance::defaultSocketPath().startsWith(own + QLatin1Char('/')));

    if (::geteuid() == 0 && ::getpwnam("nobody") != nullptr) {
        // A runtime folder of another user's.
        const passwd* nobody = ::getpwnam("nobody");
        const QString theirs = folder(QStringLiteral("theirs"), 0700);
        ASSERT_EQ(::chown(theirs.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid), 0);
        qputenv("XDG_RUNTIME_DIR", theirs.toLocal8Bit());
        EXPECT_FALSE(SingleInstance::defaultSocketPath().startsWith(theirs));
    }
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

// With every descriptor of the process in use, a queue of starts that
// cannot be taken does not keep the program awake; once descriptors are
// free again, a start is answered.
TEST(SingleInstance, OutOfDescriptorsTheProgramWaitsInsteadOfSpinning) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lumetick-test"));
    SingleInstance first(path);
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    ASSERT_FALSE(first.handOverToRunning());

    // Forty connections from another process, held until told.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const QByteArray file = path.toLocal8Bit();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<int> held;
        for (int i = 0; i < 40; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, file.constData(), sizeof addr.sun_path - 1);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            held.push_back(fd);
        }
        [[maybe_unused]] const ssize_t w = ::write(ready[1], "r", 1);
        char c;
        [[maybe_unused]] const ssize_t r = ::read(done[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);

    // No descriptor left to take a start with.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    int highest = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        highest = std::max(highest, fd.fileName().toInt());
    rlimit low = old;
    low.rlim_cur = rlim_t(highest + 1);
    // The event loop of one second counts its wake-ups.
    int wakeUps = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&wakeUps] { ++wakeUps; });
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // and the free numbers below the limit taken up.
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        filler.push_back(fd);
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    for (int fd : filler)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    QObject::disconnect(counting);
    EXPECT_LT(wakeUps, 50) << "the event loop woke " << wakeUps << " times in a second";

    EXPECT_TRUE(secondStart(path)) << "a start with descriptors free again was not answered";
    EXPECT_EQ(raised.count(), 1);
    EXPECT_TRUE(first.listening());
    [[maybe_unused]] const ssize_t w = ::write(done[1], "d", 1);
    ::close(done[1]);
    ::close(ready[0]);
    ::waitpid(child, nullptr, 0);
}
