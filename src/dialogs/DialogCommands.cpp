// The main window's commands that open the other windows, and their unloading
// at shut-down.
#include "app/Form1.h"
#include "dialogs/FormAbout.h"
#include "dialogs/HelpViewer.h"
#include "dialogs/frmAlarmOpts.h"
#include "dialogs/frmHelp.h"
#include "platform/CommonDialog.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowSystem.h"
#include "zones/ZoneDialog.h"

namespace lumetick {

void Form1::mnuItemAlarmSettingsClick() {
    if (!alarmOptions)
        alarmOptions = new frmAlarmOpts(*this);
    p_.windows.showModal(alarmOptions);
}

void Form1::mnuItemTimeZoneClick() {
    if (zoneDialog)
        p_.windows.showModal(zoneDialog);
}

void Form1::mnuItemAboutClick() {
    if (!aboutBox)
        aboutBox = new FormAbout(*this);
    p_.windows.showModal(aboutBox);
}

// The ReadMe viewer stands beside the main window, which stays usable.
void Form1::mnuReadMeClick() {
    if (!readMeViewer)
        readMeViewer = new frmHelp(*this);
    readMeViewer->show();
    readMeViewer->raise();
    readMeViewer->activateWindow();
}

void Form1::mnuHelpFileClick() {
    makeProgramFolderCurrent();
    // The error on cancel stays set for the rest of the run; the colour and
    // picture commands treat a cancel as "nothing changes" either way.
    CommonDialog1->CancelError = true;
    CommonDialog1->HelpCommand = 9;
    CommonDialog1->HelpFile = QStringLiteral("Lumetick.hlp");
    CommonDialog1->ShowHelp();
    helpViewer = HelpViewer::of(this);
}

// Closes the other windows in their fixed order, passing over those that are
// not loaded. Closing runs each window's own close handling: the alarm
// options dialog saves the alarm files as it goes.
void Form1::UnloadOtherWindows() {
    if (alarmOptions)
        alarmOptions->close();
    delete zoneDialog.data();
    if (aboutBox)
        aboutBox->close();
    if (readMeViewer)
        readMeViewer->close();
    if (QWidget* viewer = HelpViewer::of(this))
        viewer->close();
}

} // namespace lumetick
