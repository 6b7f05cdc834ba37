// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DesktopPlatform.h"

#include "core/ProgramFolder.h"

namespace lumetick {

void DesktopPlatform::prepareDisplayConnection() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

DesktopPlatform::DesktopPlatform(SoundPlayer* soundInstead)
    : processSound_(ProcessSoundPlayer::defaultHelperPath(executableFolder())),
      platform_{
          clock_,   timers_,  settings_,         soundInstead ? *soundInstead : static_cast<SoundPlayer&>(processSound_),
          dialogs_, windows_, executableFolder()} {
    platform_.clockSync = &clockSync_;
}

} // namespace lumetick
