// The main window's commands that open the other windows.
#include "app/Form1.h"
#include "platform/WindowSystem.h"
#include "zones/ZoneDialog.h"

namespace lumetick {

void Form1::mnuItemAlarmSettingsClick() {}
void Form1::mnuItemTimeZoneClick() {
    if (zoneDialog)
        p_.windows.showModal(zoneDialog);
}
void Form1::mnuItemAboutClick() {}
void Form1::mnuReadMeClick() {}
void Form1::mnuHelpFileClick() {}

void Form1::UnloadOtherWindows() {
    delete zoneDialog.data();
}

} // namespace lumetick
