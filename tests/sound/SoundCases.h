// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sounds that every playback test goes through: each encoding SDL
// decodes, at rates from 8 to 96 kHz and with one to eight channels.

#include "WavWriter.h"

#include <vector>

namespace lumetick::soundtest {

// A name for the case, paired with the options that makeWav turns into a file.
struct SoundCase {
    const char* name;
    WavOptions wav;
};

// Built once, on the first call, and shared by every caller through the returned reference. There
// are 24 cases of 0.25 to 0.5 seconds each. The fifth value is given only in the two cases named
// extensible.
inline const std::vector<SoundCase>& soundCases() {
    static const std::vector<SoundCase> cases = {
        {"pcm8_8000_mono", {Encoding::Pcm8, 8000, 1, 0.3}},
        {"pcm8_22050_stereo", {Encoding::Pcm8, 22050, 2, 0.25}},
        {"pcm16_44100_stereo", {Encoding::Pcm16, 44100, 2, 0.5}},
        {"pcm16_22050_mono", {Encoding::Pcm16, 22050, 1, 0.3}},
        {"pcm16_11025_mono", {Encoding::Pcm16, 11025, 1, 0.25}},
        {"pcm16_96000_stereo", {Encoding::Pcm16, 96000, 2, 0.25}},
        {"pcm24_48000_stereo", {Encoding::Pcm24, 48000, 2, 0.3}},
        {"pcm24_44100_mono", {Encoding::Pcm24, 44100, 1, 0.25}},
        {"pcm32_44100_mono", {Encoding::Pcm32, 44100, 1, 0.3}},
        {"float32_48000_stereo", {Encoding::Float32, 48000, 2, 0.3}},
        {"float32_22050_mono", {Encoding::Float32, 22050, 1, 0.25}},
        {"mulaw_8000_mono", {Encoding::MuLaw, 8000, 1, 0.3}},
        {"mulaw_44100_stereo", {Encoding::MuLaw, 44100, 2, 0.25}},
        {"alaw_8000_mono", {Encoding::ALaw, 8000, 1, 0.3}},
        {"alaw_22050_stereo", {Encoding::ALaw, 22050, 2, 0.25}},
        {"ima_adpcm_22050_mono", {Encoding::ImaAdpcm, 22050, 1, 0.3}},
        {"ima_adpcm_44100_stereo", {Encoding::ImaAdpcm, 44100, 2, 0.25}},
        {"ms_adpcm_8000_mono", {Encoding::MsAdpcm, 8000, 1, 0.3}},
        {"ms_adpcm_48000_stereo", {Encoding::MsAdpcm, 48000, 2, 0.25}},
        {"pcm16_extensible_48000_stereo", {Encoding::Pcm16, 48000, 2, 0.25, true}},
        {"float32_extensible_44100_stereo", {Encoding::Float32, 44100, 2, 0.25, true}},
        {"pcm16_44100_3ch", {Encoding::Pcm16, 44100, 3, 0.25}},
        {"pcm16_48000_6ch", {Encoding::Pcm16, 48000, 6, 0.25}},
        {"pcm32_22050_8ch", {Encoding::Pcm32, 22050, 8, 0.25}},
    };
    return cases;
}

} // namespace lumetick::soundtest
