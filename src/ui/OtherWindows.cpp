// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OtherWindows.h"

#include "model/ClockModel.h"
#include "ui/AboutDialog.h"
#include "ui/AlarmOptionsDialog.h"
#include "ui/CommonDialogs.h"
#include "ui/HelpViewer.h"
#include "ui/Platform.h"
#include "ui/ReadMeViewer.h"
#include "ui/TransmitDialog.h"
#include "ui/WindowSystem.h"
#include "ui/ZoneDialog.h"

#include <QDir>

namespace lumetick {

OtherWindows::OtherWindows(ClockModel& model, Platform& platform, QWidget& owner)
    : QObject(&owner), model_(model), platform_(platform), owner_(owner) {}

// Made when first shown, not at start-up: the zone and its clock live in
// the model, so the dialog is only a view of them, and a run that never
// opens it keeps its widgets (a list of 29 entries and what it pulls in)
// out of memory. Once made it lives, hidden between showings, until the
// shut-down unloads it; after that it is not made again.
ZoneDialog* OtherWindows::zoneDialog() {
    if (!zoneDialog_ && !unloaded_)
        zoneDialog_ = new ZoneDialog(model_, &owner_);
    return zoneDialog_;
}

void OtherWindows::openAlarmOptions() {
    if (!alarmOptions_) {
        alarmOptions_ = new AlarmOptionsDialog(model_, platform_, &owner_);
        connect(alarmOptions_, &FixedDialog::unloaded, this, [this] { alarmOptions_ = nullptr; });
        connect(alarmOptions_, &AlarmOptionsDialog::settingsNotSaved, this, &OtherWindows::settingsNotSaved);
    }
    platform_.windows.showModal(alarmOptions_);
}

void OtherWindows::openZoneDialog() {
    if (ZoneDialog* dlg = zoneDialog())
        platform_.windows.showModal(dlg);
}

void OtherWindows::openTransmitDialog() {
    if (unloaded_)
        return;
    if (!transmitDialog_)
        transmitDialog_ = new TransmitDialog(model_.onAir(), &owner_);
    platform_.windows.showModal(transmitDialog_);
}

void OtherWindows::openAbout() {
    if (!aboutBox_) {
        aboutBox_ =
            new AboutDialog(&owner_, platform_.windows.nativeWayland() ? featuresMissingOnWayland() : QStringList());
        connect(aboutBox_, &FixedDialog::unloaded, this, [this] { aboutBox_ = nullptr; });
    }
    platform_.windows.showModal(aboutBox_);
}

// The ReadMe viewer stands beside the main window, which stays usable.
void OtherWindows::openReadMe() {
    if (!readMeViewer_) {
        readMeViewer_ = new ReadMeViewer(platform_, &owner_);
        connect(readMeViewer_, &FixedDialog::unloaded, this, [this] { readMeViewer_ = nullptr; });
    }
    readMeViewer_->show();
    readMeViewer_->raise();
    readMeViewer_->activateWindow();
}

void OtherWindows::openHelp() {
    platform_.enterProgramFolder();
    platform_.dialogs.showHelp(&owner_, QDir::current().absoluteFilePath(QStringLiteral("Lumetick.hlp")));
}

// Notes "None Selected" when the dialog was left without a choice.
void OtherWindows::promptForZone(bool firstStart) {
    if (!model_.zone().timeZoneText().isEmpty())
        return;
    if (model_.zone().followsSystemZone() && !firstStart)
        return;
    // The main window may close while the dialog is open (the system ending
    // the session), and its shut-down destroys the dialog.
    QPointer<ZoneDialog> dlg = zoneDialog();
    if (!dlg)
        return;
    platform_.windows.showModal(dlg);
    if (dlg && model_.zone().timeZoneText().isEmpty())
        dlg->noteNoneSelected();
}

// Passes over the windows that are not loaded. Closing runs each window's
// own close handling: the alarm options dialog saves the alarm files as it
// goes.
void OtherWindows::unloadAll() {
    unloaded_ = true;
    if (alarmOptions_)
        alarmOptions_->close();
    delete zoneDialog_.data();
    delete transmitDialog_.data();
    if (aboutBox_)
        aboutBox_->close();
    if (readMeViewer_)
        readMeViewer_->close();
    if (QWidget* viewer = HelpViewer::of(&owner_))
        viewer->close();
}

} // namespace lumetick
