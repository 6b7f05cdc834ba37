// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundOutput.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumetick {

// The sound server's outputs (PulseAudio's sinks, or PipeWire's through
// pipewire-pulse), asked of the server the environment names (PULSE_SERVER,
// or the user's own), never one started for the asking. The default output
// comes first and is marked. Nothing when no server answers within
// `timeoutMs`.
std::optional<QList<SoundDevice>> soundServerOutputs(int timeoutMs);

// The name the sound server gives itself ("pulseaudio", or "PulseAudio (on
// PipeWire 0.3.65)" from pipewire-pulse), asked as above. Nothing when no
// server answers within `timeoutMs`.
std::optional<QString> soundServerName(int timeoutMs);

} // namespace lumetick
