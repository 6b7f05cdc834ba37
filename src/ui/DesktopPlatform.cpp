// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DesktopPlatform.h"

#include "core/ProgramFolder.h"

namespace lumetick {

DesktopPlatform::DesktopPlatform(SoundPlayer* soundInstead)
    : moduleSound_(ModuleSoundPlayer::defaultModulePath(executableFolder())),
      platform_{
          clock_,   timers_,  settings_,         soundInstead ? *soundInstead : static_cast<SoundPlayer&>(moduleSound_),
          dialogs_, windows_, executableFolder()} {
    platform_.clockSync = &clockSync_;
}

} // namespace lumetick
