// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the SDL sound module (lumetick-sound-sdl), which the
// program loads at its first sound.
#include "core/SoundModuleAbi.h"
#include "sound/SdlSoundPlayer.h"

#include <new>

extern "C" {

__attribute__((visibility("default"))) int lumetick_sound_module_abi() { return lumetick::kSoundModuleAbi; }

__attribute__((visibility("default"))) lumetick::SoundPlayer* lumetick_sound_module_create_player() {
    return new (std::nothrow) lumetick::SdlSoundPlayer();
}

} // extern "C"
