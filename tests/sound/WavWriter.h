// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds WAV files for the sound tests, in every encoding SDL decodes, and
// broken ones. Each generated sound comes with the samples SDL must decode
// from it, so a test can search a device's output for them byte for byte.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace lumetick::soundtest {

using Bytes = std::vector<std::uint8_t>;

enum class Encoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, MuLaw, ALaw, ImaAdpcm, MsAdpcm };

const char* encodingName(Encoding encoding);

struct WavOptions {
    Encoding encoding = Encoding::Pcm16;
    int rate = 44100;
    int channels = 2;
    double seconds = 0.3;
    // WAVE_FORMAT_EXTENSIBLE header instead of the plain format tag.
    bool extensible = false;
    // Every channel carries the same signal (else each has its own tone).
    bool identicalChannels = false;
};

// The sample format SDL decodes a WAV into.
enum class DecodedFormat { U8, S16, S32, F32 };

struct GeneratedWav {
    Bytes file;
    // The samples as SDL_LoadWAV returns them, interleaved, little-endian.
    Bytes decoded;
    DecodedFormat format = DecodedFormat::S16;
    int rate = 0;
    int channels = 0;
    int frames = 0;

    int bytesPerSample() const;
    int bytesPerFrame() const { return bytesPerSample() * channels; }
    double seconds() const { return double(frames) / rate; }
    // The decoded samples of the last `ms` milliseconds, or of the first.
    Bytes decodedTail(int ms) const;
    Bytes decodedHead(int ms) const;
};

// The sound: on each channel a tone of its own (440 Hz, 554 Hz, ...) with a
// little deterministic noise, so that every stretch of it is unique; the
// last 100 ms are a 1 kHz tone that marks the end. Full-scale 32-bit samples,
// interleaved. ADPCM sounds are padded to whole blocks, so `frames` may come
// out a little longer than asked.
GeneratedWav makeWav(const WavOptions& options);

enum class BrokenWav {
    Empty,
    Text,
    TruncatedHeader,
    TruncatedData,
    ZeroChannels,
    ZeroRate,
    NoSamples,
    Claims2GB,
    Float64,
    Gsm,
    UnknownFormatTag,
    MissingDataChunk,
};

const char* brokenName(BrokenWav kind);
Bytes makeBrokenWav(BrokenWav kind);

bool writeFile(const QString& path, const Bytes& bytes);
Bytes readFile(const QString& path);
// Where `needle` first occurs in `haystack`, or -1.
long long findBytes(const Bytes& haystack, const Bytes& needle);

// G.711 companding, as the encoders here use it and decoders undo it.
std::uint8_t muLawEncode(std::int16_t sample);
std::int16_t muLawDecode(std::uint8_t code);
std::uint8_t aLawEncode(std::int16_t sample);
std::int16_t aLawDecode(std::uint8_t code);

} // namespace lumetick::soundtest
