// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseServer.h"

#include "SoundTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace lumetick::soundtest {

using namespace std::chrono_literals;

// Looks argv[0] up on PATH and runs the found program with argv as given. True means only that the
// fork worked. An exec that fails shows up later as the child exiting with 127, which running()
// notices.
bool ChildProcess::start(const std::vector<std::string>& argv, const QString& stdoutPath, const QString& stderrPath) {
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(argv.at(0)));
    if (program.isEmpty())
        return false;
    // Everything the child needs is prepared before the fork.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray out = QFile::encodeName(stdoutPath);
    const QByteArray err = QFile::encodeName(stderrPath);
    // The pointers point into the strings of argv, so argv must outlive execv. The trailing
    // nullptr ends the list as execv requires.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The parent's pid is taken before the fork so that the child can tell whether its parent died
    // before the prctl below took effect.
    const pid_t parent = getpid();

    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // A test that dies on the way must not leave a sound server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, no death signal would ever arrive, and the server would
        // outlive the test, so the child gives up at once.
        if (getppid() != parent)
            _exit(127);
        // The three descriptors replace 0, 1 and 2, so the program reads nothing and writes into
        // the two files. Those files are truncated at each start.
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0)
            _exit(127);
        // The path is already resolved, so execv does no PATH search. Reaching the next line means
        // the exec failed, and _exit leaves the parent's stdio buffers and atexit handlers alone.
        execv(path.constData(), args.data());
        _exit(127);
    }
    pid_ = pid;
    return true;
}

// Reaps a child that has exited and clears pid_, so later calls and stop() do nothing. A waitpid
// result of 0 or -1 both count as still running.
bool ChildProcess::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Signal 15 is SIGTERM. Exit is polled every 10 ms for up to 5 s, then SIGKILL and a blocking wait
// follow, so the child is always reaped before pid_ is cleared.
void ChildProcess::stop(int signal) {
    if (pid_ <= 0)
        return;
    kill(pid_, signal);
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5s);
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

QString PulseServer::executable() { return QStandardPaths::findExecutable("pulseaudio"); }

namespace {

// The socket file may exist before the server listens, so readiness is judged by a real connect.
// The path is cut to leave room for the terminating NUL.
bool acceptsConnections(const QByteArray& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

// The environment set here belongs to the whole process and stays after stop(), so a second server
// started in the same folder is found under the same paths.
bool PulseServer::start(const QString& folder, bool secondSink) {
    folder_ = folder;
    const QDir dir(folder);
    for (const char* sub : {"run", "home", "config", "state"})
        dir.mkpath(sub);
    const QString socket = dir.filePath("native");
    // sun_path needs room for the terminating NUL, so a path that fills the array is refused
    // before anything starts.
    if (QFile::encodeName(socket).size() >= int(sizeof(sockaddr_un::sun_path))) {
        error_ = "socket path too long: " + socket;
        return false;
    }
    // Everything the server and its clients look up lies in the folder, so
    // the test neither finds nor disturbs a server of the user's.
    setEnv("XDG_RUNTIME_DIR", dir.filePath("run"));
    setEnv("PULSE_RUNTIME_PATH", dir.filePath("run"));
    setEnv("PULSE_STATE_PATH", dir.filePath("state"));
    setEnv("XDG_CONFIG_HOME", dir.filePath("config"));
    setEnv("HOME", dir.filePath("home"));
    setEnv("PULSE_SERVER", "unix:" + socket);

    // The sink runs at kRate, kChannels and s16le, so a client sending that format has it played
    // unchanged.
    const std::string sink = std::string("module-null-sink sink_name=") + kSink + " rate=" + std::to_string(kRate)
                             + " channels=" + std::to_string(kChannels) + " format=s16le norewinds=1";
    // -n: no default script, only the two modules named here. --system=no
    // lets it run as root for a test user of its own.
    std::vector<std::string> argv = {
        "pulseaudio",
        "-n",
        "--daemonize=no",
        "--system=no",
        "--exit-idle-time=-1",
        "--disallow-exit",
        "--use-pid-file=no",
        "--realtime=no",
        "--high-priority=no",
        "--log-target=stderr",
        "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + QFile::encodeName(socket).toStdString(),
        "-L",
        sink,
    };
    if (secondSink) {
        argv.push_back("-L");
        argv.push_back(std::string("module-null-sink sink_name=") + kSecondSink + " rate=" + std::to_string(kRate)
                       + " channels=" + std::to_string(kChannels) + " format=s16le norewinds=1");
    }
    // The server's stderr goes to server.log, which log() reads.
    if (!server_.start(argv, dir.filePath("server.out"), dir.filePath("server.log"))) {
        error_ = "could not start " + executable();
        return false;
    }
    const QByteArray socketPath = QFile::encodeName(socket);
    // The wait also ends early if the server exits. The second running() check tells a server that
    // died from one that listens, and a dead one is reported with its log.
    if (!waitFor([&] { return acceptsConnections(socketPath) || !server_.running(); }, 10s) || !server_.running()) {
        error_ = "the server did not come up:\n" + log();
        server_.stop();
        return false;
    }
    return true;
}

// Reads the file afresh on each call. It is empty when the file cannot be opened.
QString PulseServer::log() const {
    QFile file(QDir(folder_).filePath("server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace lumetick::soundtest
