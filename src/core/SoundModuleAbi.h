// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program and its sound module agree on. The module exports two C
// functions: one that answers the version of this agreement it was built
// with, and one that makes a player. The player crosses as a SoundPlayer*,
// so the version changes whenever SoundPlayer's virtual functions change; a
// module of another version is not used.

namespace lumetick {

class SoundPlayer;

inline constexpr int kSoundModuleAbi = 2;

// int lumetick_sound_module_abi(void)
inline constexpr char kSoundModuleAbiSymbol[] = "lumetick_sound_module_abi";
// lumetick::SoundPlayer* lumetick_sound_module_create_player(void): a new
// player, which the caller deletes (through SoundPlayer's virtual
// destructor) before it lets the module go; null when none can be made.
inline constexpr char kSoundModuleFactorySymbol[] = "lumetick_sound_module_create_player";

using SoundModuleAbiFunction = int (*)();
using SoundModuleFactoryFunction = SoundPlayer* (*)();

} // namespace lumetick
