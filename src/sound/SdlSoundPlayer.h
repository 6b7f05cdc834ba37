// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/SoundPlayer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumetick {

// Plays WAV, FLAC, Ogg Vorbis, Opus and MP3 files through SDL2 on the
// default audio device. WAV files are decoded by SDL as they always were;
// the others by libsndfile, a chunk at a time, into 16-bit samples, at most
// kMaxDecodedBytes of them. play() blocks
// until the sound has been heard to its end: the program has one thread and
// its callers rely on the caption they set staying up for the whole sound.
//
// SDL's audio subsystem runs only around a sound: it is started for a sound
// that can be played (or by prepare()) and shut again when the play is over,
// however it ended (played, stopped, or no device), so that between sounds
// no thread or timer of SDL's drivers is left running, and every sound asks
// the system afresh (the sound server may be back, or another driver may
// work). prepare() starts it, decodes the file ahead of the play and opens
// the device, which then runs on silence: the play that follows uses that
// device, its connection to the sound server and its stream, and only
// queues the sound.
//
// A play given a moment to start at (playAt) waits on the running device
// until shortly before it, then learns where the device's stream stands:
// it queues a little silence and watches the device's thread take it, a
// period at a time; the earliest of those looks, plus what is still queued,
// plus the device's latency (its buffer and the server's, about two
// periods) tells when a sample queued now would be heard. It then queues
// the silence that fills the rest of the time to the moment, and the sound
// after it, so that the first sample reaches the server at the moment,
// a period at most later, never earlier.
//
// A file that cannot be played (missing, empty, none of those formats,
// truncated or damaged, a header that claims more data than the file holds,
// larger than kMaxFileBytes, decoding to more than kMaxDecodedBytes, a rate
// below kMinRateHz, or above kMaxRateHz for the formats other than WAV), or
// a machine without an audio device make play() return at once in silence,
// with one line on standard error that names the file and says why: once
// for each file and cause, not at every alarm (through the SoundProblemLog
// it was given, or one for the whole process). lastProblem() says it too,
// after every play() that failed.
// An empty path is silence and nothing more.
//
// The stream carries the program's name and the stream name last set, which
// the desktop's mixer shows.
//
// The sound plays on the output set by setDevice() (a PulseAudio sink's
// stable name; empty for the system's default), which SDL's PulseAudio
// driver reaches as its default through PULSE_SINK. An output the server
// does not have falls back to the default, and the fallback callback says
// so at the play. setVolume() scales the samples by a linear gain before
// they reach the device, so that the level at the output is the file's
// level times the gain whatever the mixer does; at 100 % the samples go
// out untouched.
//
// The sound reaches the device in pieces of a fraction of a second, and
// play() asks `keepPlaying` at every look at the device (every few
// milliseconds): when it answers false the device falls silent and is closed
// at once, and play() returns.
class SdlSoundPlayer final : public SoundPlayer {
public:
    SdlSoundPlayer();
    ~SdlSoundPlayer() override;
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;

    // About a minute and a half of CD-quality stereo WAV, and far more of
    // the compressed formats, whose decoded length kMaxDecodedBytes bounds.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // The 16-bit samples a FLAC, Ogg or MP3 file may decode to: about three
    // minutes of CD-quality stereo.
    static constexpr qint64 kMaxDecodedBytes = 32 * 1024 * 1024;
    static constexpr int kMinRateHz = 10;
    static constexpr int kMaxRateHz = 384000;

    using SoundPlayer::play;
    void play(const QString& path, const std::function<bool()>& keepPlaying) override {
        playAt(path, keepPlaying, std::nullopt);
    }
    // Plays `path` as play() does, but with its first sample at the sound
    // server at the moment `startEpochMs` (CLOCK_REALTIME, milliseconds
    // since the epoch) when it is given and still ahead: silence goes first
    // on the open device, as much as carries the sound to that moment (see
    // the class comment). Nothing, or a moment passed: at once.
    void playAt(const QString& path, const std::function<bool()>& keepPlaying, std::optional<qint64> startEpochMs);
    void setStreamName(const QString& name) override { streamName_ = name; }
    QString lastProblem() const override { return lastProblem_; }
    void setProblemLog(SoundProblemLog& log) override { problemLog_ = &log; }
    // The output and the volume of the sounds that follow (see above). A
    // volume outside 0 to 100 is taken as the nearest of the two.
    void setDevice(const QString& name) { device_ = name; }
    void setVolume(int percent) { volume_ = percent < 0 ? 0 : percent > 100 ? 100 : percent; }
    // Called by a play() whose chosen output is not there, with its name,
    // before the sound plays on the default output instead.
    void setOnFallback(std::function<void(const QString& device)> onFallback) { onFallback_ = std::move(onFallback); }
    // Called by every play() that is about to be heard, its file decoded and
    // its device open, with how long the sound plays.
    void setOnStart(std::function<void(std::chrono::microseconds length)> onStart) { onStart_ = std::move(onStart); }
    // Starts SDL's audio and decodes `path`; a file that cannot be played
    // leaves nothing warm, and play() then says why.
    void prepare(const QString& path) override;
    void release() override;

    // How long the file plays, or nothing when play() would not play it.
    // Relative names are looked up in the current folder, as in play().
    static std::optional<std::chrono::microseconds> soundLength(const QString& path);

private:
    struct Warm;

    // Starts SDL's audio on the route to the chosen output (started afresh
    // when the route changed); false when it cannot start.
    bool startAudio();

    QString streamName_;
    QString device_;
    int volume_ = 100;
    // The chosen output was not there when audio was last started.
    QString fellBackFrom_;
    std::function<void(const QString&)> onFallback_;
    std::unique_ptr<Warm> warm_;
    QString lastProblem_;
    SoundProblemLog* problemLog_;
    std::function<void(std::chrono::microseconds)> onStart_;
};

} // namespace lumetick
