// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormatFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumetick::soundtest {

// Built once, on the first call, as a function-local static. Each entry's name names a test case,
// and its suffix is the extension of the file made for it.
const std::vector<FormatInfo>& allFormats() {
    static const std::vector<FormatInfo> formats = {
        {Format::Flac, "flac", "flac"},
        {Format::OggVorbis, "ogg_vorbis", "ogg"},
        {Format::Opus, "opus", "opus"},
        {Format::Mp3, "mp3", "mp3"},
    };
    return formats;
}

bool runTool(const QString& program, const QStringList& arguments, QString* why) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The 10 s start wait runs first. If the program never starts, the && stops there and the 60 s
    // finish wait is skipped.
    const bool ran = process.waitForStarted(10000) && process.waitForFinished(60000);
    // Success needs a normal exit with code 0. A crash counts as failure even when exitCode()
    // reads 0.
    const bool ok = ran && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // With merged channels, readAll() holds the tool's standard output and error together. Only
    // the last 400 characters are kept, followed by Qt's own error text.
    if (!ok && why != nullptr)
        *why = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
               + QString::fromLocal8Bit(process.readAll()).right(400) + process.errorString();
    return ok;
}

QString encodersMissing() {
    // The tools are checked in order and the first one missing is named. An empty result means
    // both were found on PATH.
    for (const char* tool : {"sox", "ffmpeg"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/install-deps test installs it)").arg(QLatin1String(tool));
    return {};
}

bool makeSoundFile(Format format, const QString& path, double seconds, int rate, int channels, QString* why) {
    // Formatted with three decimals, so 2.5 s reaches the tools as "2.500".
    const QString length = QString::number(seconds, 'f', 3);
    // sox picks FLAC or Ogg Vorbis from the path's extension. "-n" gives it no input file, and
    // synth makes the tone.
    if (format == Format::Flac || format == Format::OggVorbis)
        return runTool(QStringLiteral("sox"),
                       {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                        QString::number(channels), QStringLiteral("-b"), QStringLiteral("16"), path,
                        QStringLiteral("synth"), length, QStringLiteral("sine"), QStringLiteral("440"),
                        QStringLiteral("vol"), QStringLiteral("0.25")},
                       why);
    // lavfi's sine source makes its tone at an eighth of full scale. volume=2 doubles that to the
    // quarter that sox's "vol 0.25" gives.
    const QString codec = format == Format::Opus ? QStringLiteral("libopus") : QStringLiteral("libmp3lame");
    return runTool(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(length),
                    QStringLiteral("-af"), QStringLiteral("volume=2"), QStringLiteral("-ac"), QString::number(channels),
                    QStringLiteral("-c:a"), codec, path},
                   why);
}

Bytes referenceDecode(const QString& path, int rate) {
    // The folder and the raw file in it are removed when this function returns, after readFile()
    // has taken the bytes.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    // ffmpeg's Vorbis decoder plays on past the end an Ogg Vorbis stream
    // gives (a few milliseconds of the encoder's padding); libvorbisfile,
    // which sox uses, stops there, as libsndfile does.
    if (path.endsWith(QStringLiteral(".ogg")) || path.endsWith(QStringLiteral(".oga"))
        || path.endsWith(QStringLiteral(".flac"))) {
        const QString raw = dir.filePath(QStringLiteral("reference.raw"));
        // "-D" turns off sox's dither, so the reference holds the decoder's samples rather than
        // added noise. The output is raw signed 16-bit at `rate` with two channels.
        if (!runTool(QStringLiteral("sox"), {QStringLiteral("-D"), path, QStringLiteral("-t"), QStringLiteral("raw"),
                                              QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"),
                                              QStringLiteral("16"), QStringLiteral("-r"), QString::number(rate),
                                              QStringLiteral("-c"), QStringLiteral("2"), raw}))
            return {};
        return readFile(raw);
    }
    // ffmpeg would mix one channel into two at -3 dB each; a sound server
    // plays it at full level on both, and so does the reference.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=channels"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), path});
    // Any failure to run ffprobe gives an empty reference, as a failed decode does.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    // ffprobe prints one bare count per stream, so only a file reporting exactly "1" is treated as
    // mono.
    const bool mono = probe.readAllStandardOutput().trimmed() == "1";
    const QString raw = dir.filePath(QStringLiteral("reference.raw"));
    QStringList arguments = {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y"),       QStringLiteral("-i"),        path};
    if (mono)
        arguments << QStringLiteral("-af") << QStringLiteral("pan=stereo|c0=c0|c1=c0");
    // This gives the same layout as the sox branch: s16le, `rate` Hz, two channels.
    arguments << QStringLiteral("-f") << QStringLiteral("s16le") << QStringLiteral("-ar") << QString::number(rate)
              << QStringLiteral("-ac") << QStringLiteral("2") << raw;
    if (!runTool(QStringLiteral("ffmpeg"), arguments))
        return {};
    return readFile(raw);
}

Measured measureStereo16(const Bytes& samples) {
    Measured m;
    // A trailing partial frame (size not a multiple of 4) is ignored.
    const std::size_t frames = samples.size() / 4;
    for (std::size_t f = 0; f < frames; ++f) {
        double peak = 0.0;
        for (int c = 0; c < 2; ++c) {
            std::int16_t v;
            // memcpy reads the sample whatever the buffer's alignment, in the host's byte order.
            std::memcpy(&v, samples.data() + f * 4 + std::size_t(c) * 2, 2);
            const double x = v / 32768.0;
            m.energy += x * x;
            // A frame counts as loud when either channel is above a hundredth of full scale. A
            // sample of 328 gives 0.01001 and counts, while 327 gives 0.00998 and does not.
            peak = std::max(peak, std::abs(x));
        }
        if (peak > 0.01) {
            if (m.firstLoud < 0)
                m.firstLoud = (long long)f;
            m.lastLoud = (long long)f;
        }
    }
    return m;
}

QStringList freedesktopSounds() {
    // If this folder is missing, entryList() is empty and so is the result. The files come sorted
    // by name.
    const QDir dir(QStringLiteral("/usr/share/sounds/freedesktop/stereo"));
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.oga")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

} // namespace lumetick::soundtest
