// Lumetick: a clock-and-alarm utility for amateur-radio operators.
#include "alerts/SdlSoundPlayer.h"
#include "app/AppState.h"
#include "app/Form1.h"
#include "platform/Clock.h"
#include "platform/QtCommonDialog.h"
#include "platform/QtTimer.h"
#include "platform/SettingsStore.h"
#include "platform/TerminationSignals.h"
#include "platform/WindowSystem.h"

#include <QApplication>

int main(int argc, char** argv) {
    using namespace lumetick;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumetick"));
    QApplication::setOrganizationName(QStringLiteral("Lumetick"));
    // The launcher's name (and the AppStream id), so that a dock or task bar
    // matches the window to the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lumetick.Lumetick"));
    // The program ends only through the main window's close or Exit.
    QApplication::setQuitOnLastWindowClosed(false);

    SystemClock clock;
    QtTimerFactory timers;
    IniSettingsStore settings;
    SdlSoundPlayer sound;
    QtCommonDialogFactory dialogs;
    QtWindowSystem windows;
    Platform platform{clock, timers, settings, sound, dialogs, windows};
    AppState state;

    Form1 form(platform, state);
    // The system closing the program (shutdown, end of the session, a
    // terminal closing) runs the same close sequence as the close box, so
    // the settings are kept.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &form, [&form] { form.close(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form] { form.close(); });

    form.Load();
    if (form.hasEnded())
        return 0;
    return app.exec();
}
