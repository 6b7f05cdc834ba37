// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlSoundPlayer.h"

#include "sound/PulseOutputs.h"

#include <QFile>
#include <QFileInfo>

#include <SDL.h>
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace lumetick {

namespace {

// SDL's device layer takes at most eight channels.
constexpr int kMaxDeviceChannels = 8;
// The same bound on chunks that SDL's own WAV reader uses.
constexpr int kMaxChunks = 10000;
// How often the wait loop looks at the queue.
constexpr Uint32 kPollMs = 2;
// How much of the sound waits in the device's queue: a piece is added
// whenever less than half of this is left, so the queue never holds a
// second copy of the whole sound.
constexpr Uint64 kQueueAheadMs = 500;
// How long past the sound's own length a device may take before we give up
// on it and close it anyway: a stuck device must not hang the program.
constexpr Uint64 kDeadlineMarginMs = 1000;

// How many frames libsndfile decodes at a time.
constexpr sf_count_t kDecodeChunkFrames = 4096;

// A decoded sound as SDL_LoadWAV hands it over, in the file's rate, channel
// count and sample format (8-bit unsigned, 16-bit, 32-bit or float), or as
// libsndfile's formats are decoded here: 16-bit. The samples are SDL's
// memory either way.
struct DecodedSound {
    SDL_AudioSpec layout{};
    Uint8* data = nullptr;
    Uint32 size = 0;

    DecodedSound() = default;
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;
    ~DecodedSound() { SDL_FreeWAV(data); }

    Uint32 frameBytes() const { return SDL_AUDIO_BITSIZE(layout.format) / 8 * layout.channels; }
    Uint32 frames() const { return size / frameBytes(); }
};

void setHintsOnce() {
    static const bool set = [] {
        // Without this SDL installs its own SIGINT/SIGTERM handlers, which turn
        // the signals into quit events that nobody reads: the program could
        // then no longer be stopped.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        // Refuse any WAV with an incomplete chunk instead of guessing at it.
        SDL_SetHintWithPriority(SDL_HINT_WAVE_TRUNCATION, "verystrict", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Lumetick");
        return true;
    }();
    (void)set;
}

// True when the file is a RIFF WAVE file whose every chunk lies inside it.
// SDL allocates the size a chunk header declares before it reads the chunk,
// so a forged header claiming 2 GB of data would cost 2 GB of memory.
bool chunksFitInFile(SDL_RWops* rw) {
    const Sint64 fileSize = SDL_RWsize(rw);
    Uint8 header[12];
    if (fileSize < 12 || SDL_RWread(rw, header, 1, sizeof header) != sizeof header)
        return false;
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return false;
    Sint64 pos = 12;
    for (int n = 0; pos + 8 <= fileSize; ++n) {
        Uint8 chunk[8];
        if (n == kMaxChunks || SDL_RWseek(rw, pos, RW_SEEK_SET) != pos || SDL_RWread(rw, chunk, 1, 8) != 8)
            return false;
        Uint32 length;
        std::memcpy(&length, chunk + 4, 4);
        length = SDL_SwapLE32(length);
        if (pos + 8 + Sint64(length) > fileSize)
            return false;
        pos += 8 + Sint64(length) + (length & 1);
    }
    return true;
}

float sampleAsFloat(const Uint8* p, SDL_AudioFormat format) {
    switch (format) {
    case AUDIO_U8: return (int(p[0]) - 128) / 128.0f;
    case AUDIO_S16LSB: {
        Sint16 v;
        std::memcpy(&v, p, sizeof v);
        return Sint16(SDL_SwapLE16(v)) / 32768.0f;
    }
    case AUDIO_S32LSB: {
        Sint32 v;
        std::memcpy(&v, p, sizeof v);
        return float(double(Sint32(SDL_SwapLE32(v))) / 2147483648.0);
    }
    case AUDIO_F32LSB: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return SDL_SwapFloatLE(v);
    }
    default: return 0.0f;
    }
}

// Mixes a sound with more channels than a device takes down to one channel,
// the mean of all of them, as 32-bit float.
bool mixDownToMono(DecodedSound& sound) {
    const Uint32 frames = sound.frames();
    const int channels = sound.layout.channels;
    const int sampleBytes = SDL_AUDIO_BITSIZE(sound.layout.format) / 8;
    auto* mono = static_cast<float*>(SDL_malloc(std::size_t(frames) * sizeof(float)));
    if (mono == nullptr)
        return false;
    for (Uint32 f = 0; f < frames; ++f) {
        const Uint8* frame = sound.data + std::size_t(f) * sound.frameBytes();
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
            sum += sampleAsFloat(frame + std::size_t(c) * sampleBytes, sound.layout.format);
        mono[f] = SDL_SwapFloatLE(float(sum / channels));
    }
    SDL_FreeWAV(sound.data);
    sound.data = reinterpret_cast<Uint8*>(mono);
    sound.size = frames * Uint32(sizeof(float));
    sound.layout.format = AUDIO_F32LSB;
    sound.layout.channels = 1;
    return true;
}

// Why a sound is not heard: `cause` sorts the reasons (a file is told once
// for each cause), `why` says it in words. An empty `why` is silence that
// needs no word (an empty path).
struct Problem {
    const char* cause;
    QString why;
};

// The log of a player that was given none: one for the process, so that a
// player made anew for each sound still tells each file and cause once.
SoundProblemLog& processProblemLog() {
    static SoundProblemLog log;
    return log;
}

QString sdlError() { return QString::fromUtf8(SDL_GetError()); }

// What the first bytes of a file say it is.
enum class Kind { Wav, Flac, Ogg, Mpeg, Unknown, Unreadable };

Kind kindOf(const QString& path, QString& whyUnreadable) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        whyUnreadable = file.errorString();
        return Kind::Unreadable;
    }
    const QByteArray head = file.read(12);
    if (head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return Kind::Wav;
    if (head.startsWith("fLaC"))
        return Kind::Flac;
    if (head.startsWith("OggS"))
        return Kind::Ogg;
    // An ID3 tag, or the sync word of an MPEG audio frame.
    if (head.startsWith("ID3") || (head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0))
        return Kind::Mpeg;
    return Kind::Unknown;
}

// Decodes a RIFF WAVE file with SDL, which hands over its samples as the
// file holds them: the files that played before the other formats came
// keep playing sample for sample as they did, and a file with a chunk that
// does not fit is refused as before.
std::optional<Problem> loadWav(const QString& path, DecodedSound& sound) {
    // The file-name encoding of the system, so that non-ASCII names open.
    SDL_RWops* rw = SDL_RWFromFile(QFile::encodeName(path).constData(), "rb");
    if (rw == nullptr)
        return Problem{"open", QStringLiteral("the file cannot be read: %1").arg(sdlError())};
    if (!chunksFitInFile(rw) || SDL_RWseek(rw, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(rw);
        return Problem{"format", QStringLiteral("it is not a complete WAV file")};
    }
    if (SDL_LoadWAV_RW(rw, 1, &sound.layout, &sound.data, &sound.size) == nullptr)
        return Problem{"format", QStringLiteral("it is not a WAV file that can be played: %1").arg(sdlError())};
    return std::nullopt;
}

// The MP3 decoder under libsndfile (mpg123) warns on standard error about a
// damaged stream, which would add lines of its own to the one line the
// program says about the file: standard error points at /dev/null while a
// file is decoded. The player decodes before it opens a device, and the
// helper's only other lines go to standard output.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            dup2(null, 2);
        if (null >= 0)
            close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// True when the first MPEG frame of an MP3 file, after its ID3 tag if it
// has one, holds a header that gives the stream's length.
bool hasMpegLengthHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray tag = file.read(10);
    qint64 frameAt = 0;
    if (tag.size() == 10 && tag.startsWith("ID3")) {
        // The tag's size: four bytes of seven bits each, then the footer.
        for (int i = 6; i < 10; ++i)
            frameAt = frameAt << 7 | (quint8(tag[i]) & 0x7F);
        frameAt += 10 + ((quint8(tag[5]) & 0x10) != 0 ? 10 : 0);
    }
    if (!file.seek(frameAt))
        return false;
    // The header lies after the frame's side information, at most 36 bytes in.
    const QByteArray frame = file.read(64);
    return frame.indexOf("Xing") >= 0 || frame.indexOf("Info") >= 0 || frame.indexOf("VBRI") >= 0;
}

QString sndfileError(SNDFILE* file) { return QString::fromUtf8(sf_strerror(file)).trimmed(); }

// Decodes a FLAC, Ogg (Vorbis or Opus) or MP3 file with libsndfile, a chunk
// at a time, into 16-bit samples. What it may cost is bounded whatever the
// file claims: the samples grow with what is really decoded, never past
// kMaxDecodedBytes, and a file that decodes to more is refused. A stream
// that ends in an error, or before the length its header gives, is a
// damaged file and is refused too: a sound cut short is not what the
// operator chose.
std::optional<Problem> loadCompressed(const QString& path, DecodedSound& sound) {
    const QuietStandardError quiet;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file == nullptr) {
        if (sf_error(nullptr) == SF_ERR_MALFORMED_FILE)
            return Problem{"format", QStringLiteral("it is damaged: %1").arg(sndfileError(nullptr))};
        return Problem{"format", QStringLiteral("it is not a sound file that can be played: %1").arg(sndfileError(nullptr))};
    }
    struct Close {
        SNDFILE* file;
        ~Close() { sf_close(file); }
    } closeAfter{file};
    const int major = info.format & SF_FORMAT_TYPEMASK;
    // Behind an ID3 tag libsndfile finds whatever follows it: only these
    // three are taken.
    if (major != SF_FORMAT_FLAC && major != SF_FORMAT_OGG && major != SF_FORMAT_MPEG)
        return Problem{"format", QStringLiteral("it is not a WAV, FLAC, Ogg Vorbis, Opus or MP3 file")};
    if (info.channels <= 0 || info.samplerate <= 0)
        return Problem{"empty", QStringLiteral("it holds no sound")};
    // SDL counts a sound's channels in a byte.
    if (info.channels > 255)
        return Problem{"channels", QStringLiteral("it has %1 channels, more than the 255 a sound may have")
                                       .arg(info.channels)};
    if (info.samplerate < SdlSoundPlayer::kMinRateHz)
        return Problem{"rate", QStringLiteral("its rate of %1 Hz is below the lowest rate played, %2 Hz")
                                   .arg(info.samplerate)
                                   .arg(SdlSoundPlayer::kMinRateHz)};
    if (info.samplerate > SdlSoundPlayer::kMaxRateHz)
        return Problem{"rate", QStringLiteral("its rate of %1 Hz is above the highest rate played, %2 Hz")
                                   .arg(info.samplerate)
                                   .arg(SdlSoundPlayer::kMaxRateHz)};
    const auto tooLong = [] {
        return Problem{"length", QStringLiteral("decoded, it is longer than the limit of %1 bytes of samples (about "
                                                "three minutes of CD-quality stereo) for a sound")
                                     .arg(SdlSoundPlayer::kMaxDecodedBytes)};
    };
    const std::size_t frameBytes = std::size_t(info.channels) * sizeof(Sint16);
    const sf_count_t maxFrames = sf_count_t(SdlSoundPlayer::kMaxDecodedBytes / qint64(frameBytes));
    // The length the header gives, when it gives one. An MP3 without a
    // length header (LAME's Info or Xing, Fraunhofer's VBRI) gets only an
    // estimate from its size, which a variable rate throws off: its length
    // is what it decodes to.
    const bool lengthKnown =
        info.frames > 0 && info.frames != SF_COUNT_MAX && (major != SF_FORMAT_MPEG || hasMpegLengthHeader(path));
    if (lengthKnown && major != SF_FORMAT_MPEG && info.frames > maxFrames)
        return tooLong();
    // Float samples, clipped here: a lossy decoder's output may pass full
    // scale, and a plain conversion to 16 bits would wrap it around.
    std::vector<float> chunk(std::size_t(kDecodeChunkFrames) * std::size_t(info.channels));
    std::size_t capacity = 0;
    sf_count_t frames = 0;
    for (;;) {
        const sf_count_t n = sf_readf_float(file, chunk.data(), kDecodeChunkFrames);
        if (n <= 0)
            break;
        if (frames + n > maxFrames)
            return tooLong();
        const std::size_t needed = std::size_t(frames + n) * frameBytes;
        if (needed > capacity) {
            // Twice as much room each time, never more than the limit; what
            // the header promises is not taken on trust.
            const std::size_t grown = std::min<std::size_t>(std::max<std::size_t>(needed, capacity * 2),
                                                            std::size_t(SdlSoundPlayer::kMaxDecodedBytes));
            void* more = SDL_realloc(sound.data, grown);
            if (more == nullptr)
                return Problem{"memory", QStringLiteral("there is not enough memory to decode it")};
            sound.data = static_cast<Uint8*>(more);
            capacity = grown;
        }
        auto* out = reinterpret_cast<Sint16*>(sound.data + std::size_t(frames) * frameBytes);
        for (std::size_t i = 0; i < std::size_t(n) * std::size_t(info.channels); ++i) {
            const float x = chunk[i];
            // A NaN from a damaged stream is silence.
            const float v = x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x == x ? x : 0.0f;
            out[i] = Sint16(SDL_SwapLE16(Uint16(Sint16(std::lrint(v * 32767.0f)))));
        }
        frames += n;
    }
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return Problem{"format", QStringLiteral("it is damaged: %1").arg(sndfileError(file))};
    // An MP3's length is exact when it has a length header and an estimate
    // otherwise, and its decoder leaves out the encoder's padding at the
    // ends: a few frames of MPEG and a hundredth of the length are allowed.
    const sf_count_t shortfall = major == SF_FORMAT_MPEG ? 2 * 1152 + info.frames / 100 : 0;
    if (lengthKnown && frames < info.frames - shortfall)
        return Problem{"format", QStringLiteral("it is damaged: it ends after %1 of the %2 frames its header gives")
                                     .arg(frames)
                                     .arg(info.frames)};
    sound.layout.freq = info.samplerate;
    sound.layout.channels = Uint8(info.channels);
    sound.layout.format = AUDIO_S16LSB;
    sound.size = Uint32(std::size_t(frames) * frameBytes);
    return std::nullopt;
}

// Decodes the file into `sound`; nothing when it can be played.
std::optional<Problem> loadSound(const QString& path, DecodedSound& sound) {
    if (path.isEmpty())
        return Problem{"path", {}};
    const QFileInfo file(path);
    if (!file.exists())
        return Problem{"missing", QStringLiteral("the file does not exist")};
    if (!file.isFile())
        return Problem{"not-a-file", QStringLiteral("it is not a file")};
    // SDL decodes a whole WAV file at once: the size bounds what one sound
    // can cost in memory, and how long it can hold the alarm that plays it
    // (for the compressed formats, kMaxDecodedBytes bounds both as well).
    if (file.size() > SdlSoundPlayer::kMaxFileBytes)
        return Problem{"size", QStringLiteral("the file is larger than the limit of %1 bytes (16 MiB) for a sound")
                                   .arg(SdlSoundPlayer::kMaxFileBytes)};
    setHintsOnce();
    QString whyUnreadable;
    const Kind kind = kindOf(path, whyUnreadable);
    if (kind == Kind::Unreadable)
        return Problem{"open", QStringLiteral("the file cannot be read: %1").arg(whyUnreadable)};
    if (kind == Kind::Unknown)
        return Problem{"format", QStringLiteral("it is not a WAV, FLAC, Ogg Vorbis, Opus or MP3 file")};
    if (std::optional<Problem> p = kind == Kind::Wav ? loadWav(path, sound) : loadCompressed(path, sound))
        return p;
    if (sound.layout.channels == 0 || sound.frames() == 0 || sound.layout.freq <= 0)
        return Problem{"empty", QStringLiteral("it holds no sound")};
    // A few bytes that claim a rate of a few hertz would hold the program
    // for minutes.
    if (sound.layout.freq < SdlSoundPlayer::kMinRateHz)
        return Problem{"rate", QStringLiteral("its rate of %1 Hz is below the lowest rate played, %2 Hz")
                                   .arg(sound.layout.freq)
                                   .arg(SdlSoundPlayer::kMinRateHz)};
    if (sound.layout.channels > kMaxDeviceChannels && !mixDownToMono(sound))
        return Problem{"memory", QStringLiteral("there is not enough memory to mix it down")};
    return std::nullopt;
}

// SDL's audio subsystem, started when a sound is to be played (or warmed
// up) and shut again when the play is over, so that no driver thread stays
// behind between sounds, and the next sound asks the system afresh.
//
// It starts on a route: the PulseAudio sink that its streams go to, set
// as PULSE_SINK, which the sound server's client library reads when SDL
// connects (nothing: the sink the environment named, or the server's
// default). A start on another route than the running one starts it anew.
class Audio {
public:
    // Starts the subsystem on `route` if it is not running there; true when
    // it runs.
    static bool start(const std::optional<QByteArray>& route) {
        if (running_ && route != route_)
            shut();
        if (!running_) {
            if (route)
                setenv("PULSE_SINK", route->constData(), 1);
            else
                unsetenv("PULSE_SINK");
            route_ = route;
            running_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        return running_;
    }
    static void shut() {
        if (running_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        running_ = false;
    }
    // The sink the environment named when the helper started, if any.
    static std::optional<QByteArray> inheritedRoute() {
        static const std::optional<QByteArray> inherited = []() -> std::optional<QByteArray> {
            if (const char* sink = getenv("PULSE_SINK"))
                return QByteArray(sink);
            return std::nullopt;
        }();
        return inherited;
    }

private:
    static inline bool running_ = false;
    static inline std::optional<QByteArray> route_;
};

// How long the sound server has to list its outputs when a chosen one is
// looked for.
constexpr int kOutputsTimeoutMs = 2000;

// Scales the samples by `percent` / 100, rounded to the nearest step of
// the format and held within its range.
void applyVolume(DecodedSound& sound, int percent) {
    if (percent >= 100)
        return;
    const double gain = percent / 100.0;
    const int sampleBytes = SDL_AUDIO_BITSIZE(sound.layout.format) / 8;
    const std::size_t samples = sound.size / std::size_t(sampleBytes);
    Uint8* p = sound.data;
    switch (sound.layout.format) {
    case AUDIO_U8:
        for (std::size_t i = 0; i < samples; ++i)
            p[i] = Uint8(std::clamp<long>(std::lround((int(p[i]) - 128) * gain) + 128, 0, 255));
        break;
    case AUDIO_S16LSB:
        for (std::size_t i = 0; i < samples; ++i, p += 2) {
            Sint16 v;
            std::memcpy(&v, p, 2);
            v = Sint16(std::clamp<long>(std::lround(Sint16(SDL_SwapLE16(v)) * gain), -32768, 32767));
            v = Sint16(SDL_SwapLE16(Uint16(v)));
            std::memcpy(p, &v, 2);
        }
        break;
    case AUDIO_S32LSB:
        for (std::size_t i = 0; i < samples; ++i, p += 4) {
            Sint32 v;
            std::memcpy(&v, p, 4);
            v = Sint32(std::clamp<long long>(std::llround(Sint32(SDL_SwapLE32(v)) * gain), -2147483648LL,
                                             2147483647LL));
            v = Sint32(SDL_SwapLE32(Uint32(v)));
            std::memcpy(p, &v, 4);
        }
        break;
    case AUDIO_F32LSB:
        for (std::size_t i = 0; i < samples; ++i, p += 4) {
            float v;
            std::memcpy(&v, p, 4);
            const float x = SDL_SwapFloatLE(v) * float(gain);
            v = SDL_SwapFloatLE(x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x == x ? x : 0.0f);
            std::memcpy(p, &v, 4);
        }
        break;
    default: break;
    }
}

// About 20 ms of frames, as the power of two nearest to it, and at least one
// frame. SDL waits two buffer periods when it closes a device, and the
// silence after the sound is two more, so the program's thread waits through
// four of them past the sound: SDL's usual 4096 frames would make that most
// of a second. A floor of many frames would make it worse at low rates: a
// file that claims 3 Hz would hold the program for some 20 s past a sound
// of a second, at 16 frames a buffer.
Uint16 bufferFrames(int freq) {
    const double target = freq / 50.0;
    int frames = 1;
    while (frames < 16384 && frames * 2 <= target)
        frames *= 2;
    if (frames < 16384 && 2 * frames - target < target - frames)
        frames *= 2;
    return Uint16(frames);
}

// Opens the default device in the sound's own format (SDL converts it to
// whatever the hardware takes) under `streamName`, paused; 0 when it cannot.
SDL_AudioDeviceID openDevice(const DecodedSound& sound, const QString& streamName, SDL_AudioSpec& obtained) {
    SDL_AudioSpec wanted = sound.layout;
    wanted.samples = bufferFrames(wanted.freq);
    wanted.callback = nullptr;
    wanted.userdata = nullptr;
    obtained = SDL_AudioSpec{};
    // Read when the device opens: the name the mixer shows for this sound.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, streamName.isEmpty() ? nullptr : streamName.toUtf8().constData());
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

// Microseconds on the steady clock and on the wall clock.
qint64 steadyUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
qint64 realtimeUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// How a play at a moment finds its place on a running device (see the
// class comment): how long before the moment it starts to look, how many
// periods of silence it queues to watch the device take, and how many
// takes it watches.
constexpr qint64 kAlignLeadUs = 300000;
constexpr Uint32 kProbePeriods = 8;
constexpr int kProbeTakes = 5;
// The time from the device's thread taking a sample from the queue to the
// server having it: SDL asks the server for a buffer of one period, and the
// server takes what it is sent a little after. Measured at null sinks'
// monitors (20 alarms each, quiet machine): with 11/8 of a period alone the
// first samples came 7 to 20 ms after their moment on PulseAudio, and some
// 9 ms later, in steps of its quantum, on PipeWire's pulse server, whose
// graph runs a quantum at a time. The estimate adds 2 ms to the first, and
// 9 ms more on PipeWire, which keeps the first samples a few milliseconds
// after their moment on both, never before it.
constexpr Uint32 kLatencyEighthPeriods = 11;
constexpr qint64 kServerLatencyUs = 2000;
constexpr qint64 kPipeWireExtraLatencyUs = 9000;

bool isPipeWire(const std::optional<QString>& serverName) {
    return serverName && serverName->contains(QLatin1String("PipeWire"), Qt::CaseInsensitive);
}

// Queues the silence that carries the next sample queued on the running
// `device` to the server at `startEpochMs` (see the class comment); false
// when `keepPlaying` said to stop meanwhile.
bool silenceUntil(SDL_AudioDeviceID device, const SDL_AudioSpec& obtained, Uint32 frameBytes, qint64 startEpochMs,
                  bool pipeWire, const std::function<bool()>& keepPlaying) {
    const double rate = obtained.freq;
    const Uint32 period = obtained.samples;
    // The moment on the steady clock, which the waits below are timed on.
    const qint64 startUs = steadyUs() + (startEpochMs * 1000 - realtimeUs());
    const qint64 latencyUs = qint64(kLatencyEighthPeriods * period * 1e6 / 8 / rate) + kServerLatencyUs
                             + (pipeWire ? kPipeWireExtraLatencyUs : 0);
    // The device runs on silence while the queue is empty.
    SDL_PauseAudioDevice(device, 0);
    while (steadyUs() < startUs - kAlignLeadUs) {
        if (!keepPlaying())
            return false;
        SDL_Delay(kPollMs);
    }
    // Too near the moment to look (a helper slow to start on a busy
    // machine, its stream just opened and not yet filled to its latency): a
    // sample queued now may be heard almost at once, and the silence up to
    // the moment keeps it from being early; it may be late by the latency
    // and a period.
    const qint64 probeUs = qint64(kProbePeriods * period * 1e6 / rate);
    if (startUs - steadyUs() < probeUs + latencyUs) {
        const qint64 gapFrames = std::max<qint64>(0, qint64(std::ceil((startUs - steadyUs()) * rate / 1e6)));
        const std::vector<Uint8> gap(std::size_t(gapFrames) * frameBytes, obtained.silence);
        if (!gap.empty())
            SDL_QueueAudio(device, gap.data(), Uint32(gap.size()));
        return true;
    }
    // Where the stream stands: each take of the device's thread from the
    // queue, seen at a look a moment after it, says that the sample after
    // the queue's end would be heard at most at (look + what is queued +
    // latency); the earliest of those is nearest to the truth.
    const std::vector<Uint8> probe(std::size_t(kProbePeriods * period) * frameBytes, obtained.silence);
    if (SDL_QueueAudio(device, probe.data(), Uint32(probe.size())) != 0)
        return true;
    std::optional<qint64> heardAtUs;
    Uint32 last = SDL_GetQueuedAudioSize(device);
    int takes = 0;
    while (takes < kProbeTakes && last >= 2 * period * frameBytes) {
        if (!keepPlaying())
            return false;
        SDL_Delay(1);
        const qint64 now = steadyUs();
        const Uint32 queued = SDL_GetQueuedAudioSize(device);
        if (queued < last) {
            ++takes;
            const qint64 at = now + qint64(queued / frameBytes * 1e6 / rate) + latencyUs;
            heardAtUs = heardAtUs ? std::min(*heardAtUs, at) : at;
        }
        last = queued;
    }
    if (!heardAtUs)
        heardAtUs = steadyUs() + qint64(SDL_GetQueuedAudioSize(device) / frameBytes * 1e6 / rate) + latencyUs;
    // The rest of the time to the moment, as silence; a moment already too
    // near for it: the sound follows at once.
    const qint64 gapFrames = std::max<qint64>(0, qint64(std::ceil((startUs - *heardAtUs) * rate / 1e6)));
    const std::vector<Uint8> gap(std::size_t(gapFrames) * frameBytes, obtained.silence);
    if (!gap.empty())
        SDL_QueueAudio(device, gap.data(), Uint32(gap.size()));
    return true;
}

} // namespace

// A sound decoded ahead of its play, with SDL's audio started for it and
// its device open and running on silence.
struct SdlSoundPlayer::Warm {
    QString path;
    // The output chosen when audio was started for it.
    QString device;
    DecodedSound sound;
    // The open device (0: none could be opened), its format and the stream
    // name it was opened under.
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec obtained{};
    QString stream;
    // The server is PipeWire's pulse server (see silenceUntil).
    bool pipeWire = false;

    Warm() = default;
    Warm(const Warm&) = delete;
    Warm& operator=(const Warm&) = delete;
    ~Warm() { closeDevice(); }
    void closeDevice() {
        if (id != 0)
            SDL_CloseAudioDevice(id);
        id = 0;
    }
};

SdlSoundPlayer::SdlSoundPlayer() : problemLog_(&processProblemLog()) {}

SdlSoundPlayer::~SdlSoundPlayer() { release(); }

bool SdlSoundPlayer::startAudio() {
    fellBackFrom_.clear();
    std::optional<QByteArray> route = Audio::inheritedRoute();
    if (!device_.isEmpty()) {
        // A server that cannot list its outputs is given the name all the
        // same: whatever fails then fails as it would on the default.
        const std::optional<QList<SoundDevice>> outputs = soundServerOutputs(kOutputsTimeoutMs);
        const bool there = !outputs || std::any_of(outputs->begin(), outputs->end(),
                                                   [&](const SoundDevice& d) { return d.name == device_; });
        if (there)
            route = device_.toUtf8();
        else
            fellBackFrom_ = device_;
    }
    return Audio::start(route);
}

void SdlSoundPlayer::prepare(const QString& path) {
    if (warm_ && warm_->path == path)
        return;
    release();
    auto warm = std::make_unique<Warm>();
    warm->path = path;
    if (loadSound(path, warm->sound) || !startAudio())
        return;
    warm->device = device_;
    // The device runs from now on, on silence: the server's stream is there
    // and flowing when the sound comes.
    warm->id = openDevice(warm->sound, streamName_, warm->obtained);
    warm->stream = streamName_;
    if (warm->id != 0) {
        SDL_PauseAudioDevice(warm->id, 0);
        // Asked now, ahead of the play, which places the sound by it.
        warm->pipeWire = isPipeWire(soundServerName(kOutputsTimeoutMs));
    }
    warm_ = std::move(warm);
}

void SdlSoundPlayer::release() {
    warm_.reset();
    Audio::shut();
}

void SdlSoundPlayer::playAt(const QString& path, const std::function<bool()>& keepPlaying,
                            std::optional<qint64> startEpochMs) {
    lastProblem_.clear();
    // Whatever happens below, SDL's audio is shut when the play is over, and
    // a warm-up for another file is let go now.
    struct ShutAfter {
        ~ShutAfter() { Audio::shut(); }
    } shutAfter;
    std::unique_ptr<Warm> warm = std::move(warm_);
    if (warm && warm->path != path)
        warm.reset();
    DecodedSound decodedNow;
    DecodedSound& sound = warm ? warm->sound : decodedNow;
    const auto fail = [&](const Problem& p) {
        problemLog_->tell(path, p.cause, p.why);
        lastProblem_ = p.why;
    };
    if (!warm) {
        if (const std::optional<Problem> p = loadSound(path, sound)) {
            fail(*p);
            return;
        }
    }
    // The warm-up's device serves the play unless the output or the stream
    // name was chosen anew since.
    if (warm && (warm->device != device_ || warm->stream != streamName_))
        warm->closeDevice();
    // Audio started by the warm-up is on its route still, unless the output
    // was chosen anew since.
    if (!(warm && warm->device == device_) && !startAudio()) {
        fail({"device", QStringLiteral("no audio device could be opened: %1").arg(sdlError())});
        return;
    }
    if (!fellBackFrom_.isEmpty() && onFallback_)
        onFallback_(fellBackFrom_);
    applyVolume(sound, volume_);

    // The warm device, or one opened now in the file's own format.
    SDL_AudioSpec obtained{};
    SDL_AudioDeviceID device = 0;
    bool pipeWire = false;
    if (warm && warm->id != 0) {
        device = std::exchange(warm->id, 0);
        obtained = warm->obtained;
        pipeWire = warm->pipeWire;
    } else {
        device = openDevice(sound, streamName_, obtained);
    }
    if (device == 0) {
        fail({"device", QStringLiteral("no audio device could be opened: %1").arg(sdlError())});
        return;
    }

    // Two buffers of silence after the sound carry its last buffer through
    // the device and the sound server: closing as soon as the sound itself
    // has left the queue cuts off its end.
    const Uint32 frameBytes = sound.frameBytes();
    const Uint32 silenceFrames = 2 * Uint32(obtained.samples);
    const std::vector<Uint8> silence(std::size_t(silenceFrames) * frameBytes, obtained.silence);
    // The sound goes into the device's queue in pieces as the queue drains,
    // never more than about kQueueAheadMs of it at a time.
    const Uint64 pieceFrames = std::max<Uint64>(Uint64(sound.layout.freq) * kQueueAheadMs / 2000, obtained.samples);
    const Uint32 piece = Uint32(std::min<Uint64>(pieceFrames * frameBytes, sound.size));
    Uint32 queuedUpTo = 0;
    bool silenceQueued = false;
    auto feed = [&] {
        while (queuedUpTo < sound.size && SDL_GetQueuedAudioSize(device) < piece) {
            const Uint32 n = std::min(piece, sound.size - queuedUpTo);
            if (SDL_QueueAudio(device, sound.data + queuedUpTo, n) != 0)
                return false;
            queuedUpTo += n;
        }
        if (queuedUpTo == sound.size && !silenceQueued) {
            if (SDL_QueueAudio(device, silence.data(), Uint32(silence.size())) != 0)
                return false;
            silenceQueued = true;
        }
        return true;
    };

    // A moment to start at: the silence before the sound is queued first.
    bool stopped = false;
    if (startEpochMs && *startEpochMs * 1000 > realtimeUs())
        stopped = !silenceUntil(device, obtained, frameBytes, *startEpochMs, pipeWire, keepPlaying);
    const Uint64 leadFrames = SDL_GetQueuedAudioSize(device) / frameBytes;
    if (!stopped && feed()) {
        const Uint64 lengthMs = (leadFrames + Uint64(sound.frames()) + silenceFrames) * 1000 / Uint64(sound.layout.freq);
        const Uint64 deadline = SDL_GetTicks64() + lengthMs + kDeadlineMarginMs;
        if (onStart_)
            onStart_(std::chrono::microseconds(Sint64(sound.frames()) * 1000000 / sound.layout.freq));
        // This holds the caller until the sound ends, on purpose: the caption
        // that announces the sound stays up until then. Only `keepPlaying`
        // runs meanwhile, and it can end the sound at once.
        SDL_PauseAudioDevice(device, 0);
        while (!(stopped = !keepPlaying()) && feed() && !(silenceQueued && SDL_GetQueuedAudioSize(device) == 0)
               && SDL_GetTicks64() < deadline)
            SDL_Delay(kPollMs);
        // Told to stop: the device falls silent now, not after what it holds.
        if (stopped) {
            SDL_PauseAudioDevice(device, 1);
            SDL_ClearQueuedAudio(device);
        }
    }
    SDL_CloseAudioDevice(device);
}

std::optional<std::chrono::microseconds> SdlSoundPlayer::soundLength(const QString& path) {
    DecodedSound sound;
    if (loadSound(path, sound))
        return std::nullopt;
    return std::chrono::microseconds(Sint64(sound.frames()) * 1000000 / sound.layout.freq);
}

} // namespace lumetick
