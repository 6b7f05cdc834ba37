// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sound files in the formats other than WAV, made at test time by the
// encoders operators' files come from (sox for FLAC and Ogg Vorbis, ffmpeg
// for Opus and MP3, which Debian's sox does not write), and what an
// independent decoder makes of a file, to measure a recording against. Nothing here is kept in the source tree.

#include "WavWriter.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lumetick::soundtest {

enum class Format { Flac, OggVorbis, Opus, Mp3 };

struct FormatInfo {
    Format format;
    const char* name;
    const char* suffix;
};

const std::vector<FormatInfo>& allFormats();

// Runs a program to its end (at most a minute); false, with its output in
// `why`, when it could not start or failed.
bool runTool(const QString& program, const QStringList& arguments, QString* why = nullptr);

// Why the encoders cannot be run here, or empty when they can.
QString encodersMissing();

// Writes `seconds` of a 440 Hz tone at `rate` Hz (a quarter of full scale;
// one channel, or two) to `path` in `format`; false, with the reason in `why`.
bool makeSoundFile(Format format, const QString& path, double seconds, int rate, int channels, QString* why);

// The sound in `path` as another decoder makes it (sox for FLAC and Ogg
// Vorbis, ffmpeg for Opus and MP3): 16-bit stereo at `rate` Hz, interleaved,
// little-endian, one channel played on both. Empty when it cannot be decoded.
Bytes referenceDecode(const QString& path, int rate);

// What a test measures of a stretch of 16-bit stereo: where the sound is
// (the first and last frame above a hundredth of full scale) and its energy.
struct Measured {
    long long firstLoud = -1;
    long long lastLoud = -1;
    double energy = 0.0; // sum of the squares of the samples, full scale 1
    long long spanFrames() const { return firstLoud < 0 ? 0 : lastLoud - firstLoud + 1; }
};

Measured measureStereo16(const Bytes& samples);

// The freedesktop sound theme's Ogg files (Debian sound-theme-freedesktop),
// or none when it is not installed.
QStringList freedesktopSounds();

} // namespace lumetick::soundtest
