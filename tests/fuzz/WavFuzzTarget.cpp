// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry over the sound player's whole path: every input is written
// to a file and handed to SdlSoundPlayer::play(), which tells its format
// from its first bytes, checks a WAV's chunks and decodes it with SDL, or
// decodes a FLAC, Ogg or MP3 file with libsndfile, opens a device in its
// format, queues it and waits for it to drain. Whatever the bytes, play() must return, within the fuzzer's
// time bound, without a memory error, undefined behaviour, or an allocation
// near what a forged header claims (the fuzzer's malloc and RSS limits).
//
// Audio goes to SDL's disk driver with no pacing, so a sound drains as fast
// as the machine converts it rather than in real time.

#include "sound/SdlSoundPlayer.h"

#include <QFile>
#include <QString>

#include <SDL.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder of this process's own, holding at most the one input in play.
std::string privateDir;
std::string inputPath;

void removePrivateDir() {
    ::unlink(inputPath.c_str());
    ::rmdir(privateDir.c_str());
}

// The disk driver announces every device it opens; at thousands of
// devices a second that would bury the fuzzer's own output.
void dropAudioNotices(void*, int category, SDL_LogPriority priority, const char* message) {
    if (category != SDL_LOG_CATEGORY_AUDIO)
        std::fprintf(stderr, "SDL (%d): %s\n", int(priority), message);
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(inputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    return ::close(fd) == 0 && done == size;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The script sets these; a crashing input replayed by hand on the bare
    // binary gets the same driver, and never a real sound card.
    ::setenv("SDL_AUDIODRIVER", "disk", 0);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    ::setenv("SDL_DISKAUDIODELAY", "0", 0);
    SDL_LogSetOutputFunction(dropAudioNotices, nullptr);

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/lumetick-wav-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("wav fuzz: cannot make a private folder");
        std::abort();
    }
    privateDir = pattern;
    inputPath = privateDir + "/input.wav";
    std::atexit(removePrivateDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!writeInput(data, size)) {
        std::perror("wav fuzz: cannot write the input");
        std::abort();
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(inputPath));
    lumetick::SdlSoundPlayer().play(path);
    // The other way into the same loader, without a device.
    (void)lumetick::SdlSoundPlayer::soundLength(path);
    ::unlink(inputPath.c_str());
    return 0;
}
