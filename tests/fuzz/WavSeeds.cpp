// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the WAV fuzzer's seed corpus into the folder given: a short take of
// every sound the playback tests use (each encoding SDL decodes, 8 to 96 kHz,
// one to eight channels, plain and extensible headers) and every broken file
// the bad-file tests use. Short takes keep each run of the fuzzer fast; the
// headers and block layouts, which are what the fuzzer mutates, are those
// of the full-length files.

#include "SoundCases.h"
#include "WavWriter.h"

#include <QDir>
#include <QString>

#include <cstdio>

using namespace lumetick::soundtest;

namespace {

constexpr double kSeedSeconds = 0.03;

constexpr BrokenWav kBroken[] = {
    BrokenWav::Empty,        BrokenWav::Text,     BrokenWav::TruncatedHeader,  BrokenWav::TruncatedData,
    BrokenWav::ZeroChannels, BrokenWav::ZeroRate, BrokenWav::NoSamples,        BrokenWav::Claims2GB,
    BrokenWav::Float64,      BrokenWav::Gsm,      BrokenWav::UnknownFormatTag, BrokenWav::MissingDataChunk,
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    int written = 0;
    auto write = [&](const QString& name, const Bytes& bytes) {
        if (!writeFile(dir.filePath(name), bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath(name)));
            return false;
        }
        ++written;
        return true;
    };
    for (const SoundCase& c : soundCases()) {
        WavOptions options = c.wav;
        options.seconds = kSeedSeconds;
        if (!write(QString::fromUtf8(c.name) + ".wav", makeWav(options).file))
            return 1;
    }
    for (BrokenWav kind : kBroken)
        if (!write(QStringLiteral("broken_%1.wav").arg(QString::fromUtf8(brokenName(kind))), makeBrokenWav(kind)))
            return 1;
    std::printf("%d seeds in %s\n", written, argv[1]);
    return 0;
}
