// SPDX-License-Identifier: GPL-3.0-or-later
// Lumetick: a clock-and-alarm utility for amateur-radio operators.
#include "model/ClockModel.h"
#include "system/CloseWatchdog.h"
#include "app/CommandLine.h"
#include "system/ExitStatus.h"
#include "system/ProcessSoundPlayer.h"
#include "system/SingleInstance.h"
#include "system/TerminationSignals.h"
#include "ui/DesktopPlatform.h"
#include "ui/MainWindow.h"
#include "ui/MapWatch.h"
#include "ui/SessionBus.h"
#include "ui/WindowSystem.h"

#include <QApplication>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using lumetick::MainWindow;

// The display the window system was asked for, as Qt names it when it
// cannot connect ("could not connect to display NAME"), else as the
// environment names it.
QByteArray g_displayTried;

QByteArray displayInEnvironment() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return qgetenv("DISPLAY");
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return qgetenv("WAYLAND_DISPLAY");
    return {};
}

// Installed while the application object is made. Without a display Qt
// prints several lines about its platform plugins and aborts; the program
// says in one line which display it could not open and ends with status 1.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static const QString kConnectFailed = QStringLiteral("could not connect to display");
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (text.startsWith(kConnectFailed)) {
        g_displayTried = text.mid(kConnectFailed.size()).trimmed().toLocal8Bit();
        return;
    }
    const bool platformFailure =
        category.startsWith(QLatin1String("qt.qpa")) || text.contains(QLatin1String("platform plugin"));
    if (type == QtFatalMsg && platformFailure) {
        const QByteArray name = g_displayTried.isEmpty() ? displayInEnvironment() : g_displayTried;
        if (name.isEmpty())
            std::fprintf(stderr, "lumetick: cannot open a display: none is set (DISPLAY is empty)\n");
        else
            std::fprintf(stderr, "lumetick: cannot open display \"%s\"\n", name.constData());
        std::fflush(stderr);
        std::_Exit(lumetick::kExitFailure);
    }
    if (platformFailure)
        return; // what leads to the fatal message above; it names no more than it does
    qInstallMessageHandler(nullptr);
    qt_message_output(type, context, text);
    qInstallMessageHandler(startupMessages);
}

// Buffers of 128 KiB and more are mapped from the system and given back to
// it when freed. glibc would otherwise raise that bound to the size of each
// such buffer freed, and keep later ones of that size in the heap after
// they are freed: the window's pixels while a flash maximizes it (5 MiB on
// a 1280 x 1024 screen) would stay in the program's memory for the rest of
// the run. Setting the bound keeps it where it starts.
void giveLargeBuffersBack() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// The open main window, for a process ended from under it, and the lock
// that lets one thread at a time save through it. The close watchdog's
// thread reads it too.
std::atomic<MainWindow*> g_openWindow{nullptr};
std::mutex g_forcedSave;

// Qt ends the process with exit(1) when the connection to the display
// breaks (the X server has gone, a remote session dropped). The settings
// are saved first, as the close sequence would; nothing here touches the
// display.
//
// On Wayland the broken connection is found by Qt's thread that reads the
// compositor's messages and by the main thread alike, and whichever gets
// there first ends the process: the one that comes second waits here until
// the first has saved, so that neither ends the process in the middle of
// the other's save.
void saveOnExitFromUnder() {
    const std::lock_guard<std::mutex> lock(g_forcedSave);
    if (MainWindow* window = g_openWindow.load())
        window->saveBeforeForcedExit();
    // The sound player is not destroyed on this way out: its helper, and
    // whatever the helper started, go now.
    lumetick::ProcessSoundPlayer::endEveryHelper();
}

QtMessageHandler g_qtMessages = nullptr;

// Installed for the run. On a broken connection to the Wayland compositor
// (it has gone, or ended the connection for a protocol error) Qt says so
// in one of these messages and ends the process at once with _exit, past
// every exit handler: the settings are saved as the message passes.
void runningMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("The Wayland connection broke"))
        || text.startsWith(QLatin1String("The Wayland connection experienced a fatal error")))
        saveOnExitFromUnder();
    if (g_qtMessages != nullptr) {
        g_qtMessages(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

// Brings the window forward for a later start: out of the task bar, shown,
// on top and with the keyboard focus.
void bringForward(MainWindow& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

// Writes out and closes standard output after the help or the version.
// A write that failed (a full disk, a device error) is said on
// standard error, and the caller ends with status 1: a script that saved
// the help or the version learns that it did not get it.
bool finishStandardOutput() {
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool closeFailed = std::fclose(stdout) != 0;
    if (!failedBefore && !closeFailed)
        return true;
    if (closeFailed && errno != 0)
        std::fprintf(stderr, "lumetick: write error: %s\n", std::strerror(errno));
    else
        std::fprintf(stderr, "lumetick: write error\n");
    return false;
}

} // namespace

int main(int argc, char** argv) {
    using namespace lumetick;
    giveLargeBuffersBack();
    QCoreApplication::setApplicationName(QStringLiteral("Lumetick"));
    QCoreApplication::setOrganizationName(QStringLiteral("Lumetick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMETICK_VERSION));
    // The help and the version need no display: read before the
    // application object connects to one.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const CommandLineOutcome outcome =
            readCommandLine(arguments, QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
        std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
        if (outcome.exitStatus)
            return finishStandardOutput() ? *outcome.exitStatus : kExitFailure;
    }

    DesktopPlatform::prepareDisplayConnection();
    // Before anything in the process can connect to the session bus.
    SessionBus::prepare();
    // Should the close sequence that a SIGTERM starts not end the program
    // (the display server stopped: the window's requests, and the
    // application object's own end, wait on it), the settings are saved
    // and the program ends all the same. Made before the application
    // object, so that it watches until that has gone too.
    CloseWatchdog watchdog([] { saveOnExitFromUnder(); });
    const bool x11Chosen = DesktopPlatform::preferX11(argc, argv);
    qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    // The choice was for this program alone, not for what it starts.
    if (x11Chosen)
        qunsetenv("QT_QPA_PLATFORM");
    g_qtMessages = qInstallMessageHandler(runningMessages);
    // The launcher's name (and the AppStream id), so that a dock or task bar
    // matches the window to the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lumetick.Lumetick"));
    // The program ends only through the main window's close or Exit.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start hands over to the running program and ends.
    SingleInstance instance(SingleInstance::defaultSocketPath());
    if (instance.handOverToRunning())
        return kExitOk;

    DesktopPlatform desktop;
    if (desktop.platform().windows.nativeWayland())
        std::fprintf(stderr,
                     "lumetick: this Wayland session cannot offer: %s; where an X server is reachable too "
                     "(XWayland), start without -platform wayland to have them\n",
                     featuresMissingOnWayland().join(QStringLiteral("; ")).toLocal8Bit().constData());
    ClockModel model(desktop.clock(), desktop.timers(), desktop.sound(), desktop.platform().settings,
                     desktop.platform().clockSync);
    MainWindow window(desktop.platform(), model);
    // Started together with the window manager, the window is still seen.
    new MapWatch(window);
    // The system closing the program (shutdown, end of the session, a
    // terminal closing) runs the same close sequence as the close box, so
    // the settings are kept.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                     [&window] { window.closeAtSessionEnd(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.closeAtSessionEnd(); });
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] { bringForward(window); });

    window.start();
    if (window.hasEnded())
        return kExitOk;

    g_openWindow = &window;
    std::atexit(saveOnExitFromUnder);
    // Past this point the window is gone; the handler must not reach it.
    const std::unique_ptr<std::atomic<MainWindow*>, void (*)(std::atomic<MainWindow*>*)> forget(
        &g_openWindow, [](std::atomic<MainWindow*>* w) {
            const std::lock_guard<std::mutex> lock(g_forcedSave);
            *w = nullptr;
        });
    return app.exec();
}
