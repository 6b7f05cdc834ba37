// SPDX-License-Identifier: GPL-3.0-or-later
// Modules that look like the sound module but are not one the program can
// use: one without the player's factory, one built for another version of
// the player's interface.
#include "core/SoundModuleAbi.h"

extern "C" {

__attribute__((visibility("default"))) int lumetick_sound_module_abi() { return LUMETICK_STRAY_ABI; }

#ifdef LUMETICK_STRAY_FACTORY
// Never called: a module of another version is not asked for a player.
__attribute__((visibility("default"))) lumetick::SoundPlayer* lumetick_sound_module_create_player() {
    __builtin_trap();
}
#endif

} // extern "C"
