// SPDX-License-Identifier: GPL-3.0-or-later
// The generated sounds decode in SDL to exactly the samples the generator
// says they hold, and the player reports their length. No audio device is
// opened here.

#include "WavWriter.h"
#include "SoundCases.h"

#include "sound/SdlSoundPlayer.h"

#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

namespace lumetick::soundtest {
namespace {

SDL_AudioFormat sdlFormat(DecodedFormat format) {
    switch (format) {
    case DecodedFormat::U8: return AUDIO_U8;
    case DecodedFormat::S16: return AUDIO_S16LSB;
    case DecodedFormat::S32: return AUDIO_S32LSB;
    case DecodedFormat::F32: return AUDIO_F32LSB;
    }
    return 0;
}

class SoundDecoding : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundDecoding, SdlDecodesExactlyTheGeneratedSamples) {
    const GeneratedWav wav = makeWav(GetParam().wav);
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
    SDL_AudioSpec layout{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(wav.file.data(), int(wav.file.size()));
    ASSERT_NE(SDL_LoadWAV_RW(rw, 1, &layout, &buffer, &length), nullptr) << SDL_GetError();
    const Bytes decoded(buffer, buffer + length);
    SDL_FreeWAV(buffer);

    EXPECT_EQ(layout.freq, wav.rate);
    EXPECT_EQ(layout.channels, wav.channels);
    EXPECT_EQ(layout.format, sdlFormat(wav.format));
    ASSERT_EQ(decoded.size(), wav.decoded.size());
    EXPECT_TRUE(decoded == wav.decoded) << "first difference at byte "
                                        << (std::mismatch(decoded.begin(), decoded.end(), wav.decoded.begin()).first
                                            - decoded.begin());
}

TEST_P(SoundDecoding, LengthIsFramesOverRate) {
    const GeneratedWav wav = makeWav(GetParam().wav);
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.wav");
    ASSERT_TRUE(writeFile(path, wav.file));
    const auto length = SdlSoundPlayer::soundLength(path);
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->count(), (long long)wav.frames * 1000000 / wav.rate);
    // The generator keeps to the length asked for, ADPCM up to one block.
    EXPECT_NEAR(wav.seconds(), GetParam().wav.seconds, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SoundDecoding, ::testing::ValuesIn(soundCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every G.711 code decodes to a level that encodes back to the same code
// (µ-law has two codes for zero; the encoder writes the positive one).
TEST(SoundCompanding, EveryCodeSurvivesDecodeAndEncode) {
    struct Law {
        const char* name;
        std::int16_t (*decode)(std::uint8_t);
        std::uint8_t (*encode)(std::int16_t);
    };
    const Law laws[] = {{"mu-law", muLawDecode, muLawEncode}, {"A-law", aLawDecode, aLawEncode}};
    for (const Law& law : laws) {
        for (int code = 0; code < 256; ++code) {
            if (law.decode == muLawDecode && code == 0x7F)
                continue;
            EXPECT_EQ(law.encode(law.decode(std::uint8_t(code))), code) << law.name << " code " << code;
        }
    }
    EXPECT_EQ(muLawDecode(0x00), -32124);
    EXPECT_EQ(muLawDecode(0x80), 32124);
    EXPECT_EQ(aLawDecode(0x00), -5504);
    EXPECT_EQ(aLawDecode(0xD5), 8);
}

} // namespace
} // namespace lumetick::soundtest
