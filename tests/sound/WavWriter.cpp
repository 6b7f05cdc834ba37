// SPDX-License-Identifier: GPL-3.0-or-later
#include "WavWriter.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace lumetick::soundtest {

namespace {

constexpr std::uint16_t kPcmTag = 0x0001;
constexpr std::uint16_t kMsAdpcmTag = 0x0002;
constexpr std::uint16_t kFloatTag = 0x0003;
constexpr std::uint16_t kALawTag = 0x0006;
constexpr std::uint16_t kMuLawTag = 0x0007;
constexpr std::uint16_t kImaAdpcmTag = 0x0011;
constexpr std::uint16_t kExtensibleTag = 0xFFFE;

// Integers go out little-endian: put16 writes the low byte first and put32 the low half first, so
// put32(0x12345678) appends 78 56 34 12.
void put8(Bytes& out, unsigned v) { out.push_back(std::uint8_t(v)); }
void put16(Bytes& out, unsigned v) {
    put8(out, v & 0xFF);
    put8(out, (v >> 8) & 0xFF);
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Writes exactly four characters and no terminator, so callers pass four-character chunk
// identifiers such as "fmt " with its trailing space.
void putTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        put8(out, std::uint8_t(tag[i]));
}
// The float's IEEE bits are copied through memcpy and written like any 32-bit integer, so the file
// holds the same bytes the decoded buffer is expected to hold.
void putFloat(Bytes& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(out, bits);
}

// The fields of a fmt chunk; `extension` follows cbSize when `hasCbSize`.
struct Format {
    // Defaults are 16-bit mono PCM at 44100 Hz; byteRate and blockAlign of 0 mean "not yet set",
    // and makeWav fills both only when blockAlign is still 0.
    std::uint16_t tag = kPcmTag;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 16;
    bool hasCbSize = false;
    Bytes extension;
};

// Gives 16 bytes without cbSize and 18 plus the extension's length with it; a float format with
// hasCbSize and no extension gets 18 bytes ending in a cbSize of 0.
Bytes fmtBody(const Format& f) {
    Bytes body;
    put16(body, f.tag);
    put16(body, f.channels);
    put32(body, f.rate);
    put32(body, f.byteRate);
    put16(body, f.blockAlign);
    put16(body, f.bits);
    if (f.hasCbSize) {
        put16(body, unsigned(f.extension.size()));
        body.insert(body.end(), f.extension.begin(), f.extension.end());
    }
    return body;
}

// A RIFF WAVE file: fmt, then fact when `factFrames` >= 0, then data.
Bytes riffFile(const Format& format, long long factFrames, const Bytes& data) {
    const Bytes fmt = fmtBody(format);
    Bytes body;
    putTag(body, "WAVE");
    putTag(body, "fmt ");
    put32(body, std::uint32_t(fmt.size()));
    body.insert(body.end(), fmt.begin(), fmt.end());
    // A negative factFrames leaves the fact chunk out; otherwise its 4-byte body holds the frame
    // count truncated to 32 bits.
    if (factFrames >= 0) {
        putTag(body, "fact");
        put32(body, 4);
        put32(body, std::uint32_t(factFrames));
    }
    putTag(body, "data");
    put32(body, std::uint32_t(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    // RIFF chunks must start on even offsets, so an odd-sized data chunk gets one pad byte, which
    // the data size leaves out but the RIFF size counts.
    if (data.size() & 1)
        put8(body, 0);
    Bytes file;
    putTag(file, "RIFF");
    // The RIFF size covers everything after this 8-byte header, "WAVE" included; for a 16-byte fmt
    // and no fact it is 36 plus the data size.
    put32(file, std::uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Turns a format into its WAVE_FORMAT_EXTENSIBLE form.
Format extensibleOf(Format f, std::uint16_t validBits) {
    // The extension holds the valid bits, a channel mask set only for one or two channels (0
    // otherwise), then the original tag and 14 fixed bytes that together fill the 16-byte
    // sub-format field, so a reader recovers the real encoding from it.
    Bytes ext;
    put16(ext, validBits);
    put32(ext, f.channels == 1 ? 0x4 : f.channels == 2 ? 0x3 : 0);
    put16(ext, f.tag);
    const std::uint8_t guidTail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    ext.insert(ext.end(), guidTail, guidTail + 14);
    f.tag = kExtensibleTag;
    f.hasCbSize = true;
    f.extension = ext;
    return f;
}

// Scrambles a 64-bit value so neighbouring inputs give unrelated outputs; the same input always
// gives the same output, which keeps the noise and thus every generated file reproducible.
std::uint64_t mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// See makeWav(): full-scale 32-bit samples, interleaved.
std::vector<std::int32_t> testSignal(int rate, int channels, int frames, bool identical) {
    std::vector<std::int32_t> out(std::size_t(frames) * channels);
    // The last rate/10 frames (100 ms) form the end marker; when the sound is shorter than that,
    // markerStart is negative and every frame is marker.
    const int markerStart = frames - rate / 10;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const int voice = identical ? 0 : c;
            // Each voice sits four semitones above the previous one: voice 1 gets 440 * 2^(1/3),
            // about 554 Hz; the voice number also shifts the phase by that many radians.
            const double hz = f >= markerStart ? 1000.0 : 440.0 * std::pow(2.0, voice * 4 / 12.0);
            const double tone = 0.5 * std::sin(2 * std::numbers::pi * hz * f / rate + voice);
            // Hashing frame*64 + voice gives each frame and voice its own noise value, so no
            // stretch repeats; with identicalChannels every channel uses voice 0 and so gets the
            // same samples.
            const std::uint64_t h = mix64(std::uint64_t(f) * 64 + voice);
            // The top 53 bits become a fraction in [0, 1), centred and divided by 32 to at most
            // 1/64 of full scale; with the 0.5 tone the peak stays below 1, so the 32-bit scaling
            // cannot overflow.
            const double noise = (double(h >> 11) / double(1ull << 53) - 0.5) / 32.0;
            out[std::size_t(f) * channels + c] = std::int32_t(std::lround((tone + noise) * 2147483647.0));
        }
    }
    return out;
}

// Keeps the top 16 bits with an arithmetic shift, so 0x40000000 becomes 0x4000 and negative
// samples stay negative; clamp16 saturates to the 16-bit range.
std::int16_t top16(std::int32_t v) { return std::int16_t(v >> 16); }
std::int16_t clamp16(int v) { return std::int16_t(std::clamp(v, -32768, 32767)); }

// IMA ADPCM, 4 bits a sample. The encoder keeps the decoder's state, so
// `decoded` receives exactly what a decoder makes of the output.
constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
// Index into this table is kept within 0..88 by imaEncode; kImaIndex lowers it by one for
// magnitudes 0 to 3 and raises it for 4 to 7.
constexpr int kImaStep[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                              25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                              88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                              307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                              1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                              3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                              12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct ImaState {
    int predicted = 0;
    int index = 0;
};

// Quantises target - predicted into a sign bit and three magnitude bits, then rebuilds delta from
// those bits as a decoder does, so predicted follows the decoder exactly. Example with index 0
// (step 7), predicted 0, target 10: diff 10 sets bit 4 leaving 3, 3 >= 3 sets bit 2 leaving 0;
// nibble 6, delta 0 + 7 + 3 = 10, predicted becomes 10 and index 4.
unsigned imaEncode(ImaState& s, int target) {
    const int step = kImaStep[s.index];
    int diff = target - s.predicted;
    unsigned nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
    }
    if (diff >= step >> 1) {
        nibble |= 2;
        diff -= step >> 1;
    }
    if (diff >= step >> 2)
        nibble |= 1;
    int delta = step >> 3;
    if (nibble & 4)
        delta += step;
    if (nibble & 2)
        delta += step >> 1;
    if (nibble & 1)
        delta += step >> 2;
    if (nibble & 8)
        delta = -delta;
    s.predicted = clamp16(s.predicted + delta);
    s.index = std::clamp(s.index + kImaIndex[nibble], 0, 88);
    return nibble;
}

// Block layout: per channel a header (first sample, step index, 0), then
// groups of 8 samples per channel in 4 bytes, low nibble first, the
// channels' groups interleaved.
void encodeIma(const std::vector<std::int16_t>& pcm, int channels, int blockAlign, int framesPerBlock, Bytes& data,
               std::vector<std::int16_t>& decoded) {
    // frames is taken to be whole blocks, as makeWav rounds it up. The step index carries over
    // from block to block, while each block header resets the prediction to the actual sample,
    // which therefore decodes exactly.
    const int frames = int(pcm.size()) / channels;
    std::vector<ImaState> state(channels);
    for (int first = 0; first < frames; first += framesPerBlock) {
        const std::size_t blockStart = data.size();
        for (int c = 0; c < channels; ++c) {
            state[c].predicted = pcm[std::size_t(first) * channels + c];
            put16(data, std::uint16_t(state[c].predicted));
            put8(data, unsigned(state[c].index));
            put8(data, 0);
            decoded[std::size_t(first) * channels + c] = std::int16_t(state[c].predicted);
        }
        // The frame after the header starts groups of 8; at 44.1 kHz mono, 2041 frames per block
        // leave 2040 samples, 255 groups of 4 bytes, plus the 4-byte header gives 1024 bytes.
        for (int group = first + 1; group < first + framesPerBlock; group += 8) {
            for (int c = 0; c < channels; ++c) {
                std::uint8_t bytes[4] = {};
                for (int i = 0; i < 8; ++i) {
                    const std::size_t at = std::size_t(group + i) * channels + c;
                    const unsigned nibble = imaEncode(state[c], pcm[at]);
                    decoded[at] = std::int16_t(state[c].predicted);
                    bytes[i / 2] |= std::uint8_t(nibble << (4 * (i & 1)));
                }
                data.insert(data.end(), bytes, bytes + 4);
            }
        }
        // Keeps every block exactly blockAlign bytes, zero-filling one that came out short or
        // cutting one that came out long.
        if (data.size() - blockStart != std::size_t(blockAlign))
            data.resize(blockStart + blockAlign);
    }
}

// Microsoft ADPCM with its seven standard coefficient pairs.
constexpr int kMsCoef[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Scale factors over 256 applied to delta after each nibble, indexed by the nibble as a 4-bit
// two's-complement value: magnitudes near -8 or 7 grow delta (768/256 triples it), small ones
// shrink it to 230/256.
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

struct MsChannelBlock {
    int coef = 0;
    int firstDelta = 16;
    std::vector<unsigned> nibbles;
    std::vector<std::int16_t> decoded;
    double error = 0;
};

// Encodes one block of one channel with a single predictor pair and sums the squared error for
// choosing among pairs. x needs at least three samples; the first two are stored raw and decode
// exactly.
MsChannelBlock encodeMsChannel(const std::vector<std::int16_t>& x, int coef) {
    MsChannelBlock b;
    b.coef = coef;
    b.firstDelta = std::clamp(std::abs(int(x[2]) - int(x[1])) / 2, 16, 8192);
    int delta = b.firstDelta;
    int s2 = x[0];
    int s1 = x[1];
    b.decoded = {x[0], x[1]};
    for (std::size_t i = 2; i < x.size(); ++i) {
        // Prediction uses the two previous decoded samples, never the input, so the encoder stays
        // in step with the decoder.
        const int predicted = (s1 * kMsCoef[coef][0] + s2 * kMsCoef[coef][1]) / 256;
        const int err = x[i] - predicted;
        // Rounds err/delta to the nearest integer, then clamps to 4 bits: with delta 16 and err
        // 25, q = (25 + 8) / 16 = 2, the sample becomes predicted + 32, and q = -1 is stored as
        // nibble 15.
        int q = (err >= 0 ? err + delta / 2 : err - delta / 2) / delta;
        q = std::clamp(q, -8, 7);
        const int sample = clamp16(predicted + q * delta);
        const unsigned nibble = unsigned(q) & 0xF;
        // The new delta applies from the next sample on and is kept within 16..65535.
        delta = std::clamp(delta * kMsAdapt[nibble] / 256, 16, 65535);
        b.nibbles.push_back(nibble);
        b.decoded.push_back(std::int16_t(sample));
        b.error += double(sample - x[i]) * double(sample - x[i]);
        s2 = s1;
        s1 = sample;
    }
    return b;
}

// Block layout: predictor index, delta, second sample, first sample (each
// per channel), then one nibble per sample, high nibble first, channels
// interleaved sample by sample.
void encodeMs(const std::vector<std::int16_t>& pcm, int channels, int framesPerBlock, Bytes& data,
              std::vector<std::int16_t>& decoded) {
    // For each block and channel all seven pairs are tried; a later pair replaces the best only
    // when its error is strictly smaller, so ties keep the lower index.
    const int frames = int(pcm.size()) / channels;
    for (int first = 0; first < frames; first += framesPerBlock) {
        std::vector<MsChannelBlock> best(channels);
        for (int c = 0; c < channels; ++c) {
            std::vector<std::int16_t> x(framesPerBlock);
            for (int i = 0; i < framesPerBlock; ++i)
                x[i] = pcm[std::size_t(first + i) * channels + c];
            best[c] = encodeMsChannel(x, 0);
            for (int coef = 1; coef < 7; ++coef) {
                MsChannelBlock trial = encodeMsChannel(x, coef);
                if (trial.error < best[c].error)
                    best[c] = std::move(trial);
            }
        }
        for (int c = 0; c < channels; ++c)
            put8(data, unsigned(best[c].coef));
        for (int c = 0; c < channels; ++c)
            put16(data, unsigned(best[c].firstDelta));
        // The header stores the second sample before the first, in both cases the exact input
        // values.
        for (int c = 0; c < channels; ++c)
            put16(data, std::uint16_t(best[c].decoded[1]));
        for (int c = 0; c < channels; ++c)
            put16(data, std::uint16_t(best[c].decoded[0]));
        std::vector<unsigned> stream;
        for (int i = 0; i < framesPerBlock - 2; ++i)
            for (int c = 0; c < channels; ++c)
                stream.push_back(best[c].nibbles[i]);
        // framesPerBlock - 2 nibbles per channel are packed high nibble first; an odd total leaves
        // the last byte's low nibble 0. At 44.1 kHz mono that is 2034 nibbles, 1017 bytes, plus a
        // 7-byte header: 1024.
        for (std::size_t i = 0; i < stream.size(); i += 2)
            put8(data, (stream[i] << 4) | (i + 1 < stream.size() ? stream[i + 1] : 0));
        for (int i = 0; i < framesPerBlock; ++i)
            for (int c = 0; c < channels; ++c)
                decoded[std::size_t(first + i) * channels + c] = best[c].decoded[i];
    }
}

// Two little-endian bytes per sample, the form expected for S16 output.
Bytes s16Bytes(const std::vector<std::int16_t>& samples) {
    Bytes out;
    out.reserve(samples.size() * 2);
    for (std::int16_t s : samples)
        put16(out, std::uint16_t(s));
    return out;
}

} // namespace

// Gives the names test cases are reported under; "?" covers values outside the enum.
const char* encodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Pcm8: return "pcm8";
    case Encoding::Pcm16: return "pcm16";
    case Encoding::Pcm24: return "pcm24";
    case Encoding::Pcm32: return "pcm32";
    case Encoding::Float32: return "float32";
    case Encoding::MuLaw: return "mulaw";
    case Encoding::ALaw: return "alaw";
    case Encoding::ImaAdpcm: return "ima_adpcm";
    case Encoding::MsAdpcm: return "ms_adpcm";
    }
    return "?";
}

int GeneratedWav::bytesPerSample() const {
    switch (format) {
    case DecodedFormat::U8: return 1;
    case DecodedFormat::S16: return 2;
    case DecodedFormat::S32:
    case DecodedFormat::F32: return 4;
    }
    return 0;
}

Bytes GeneratedWav::decodedTail(int ms) const {
    // Takes min(frames, rate*ms/1000) frames: 100 ms at 44100 Hz is 4410 frames, 17640 bytes for
    // stereo S16.
    const std::size_t n = std::size_t(std::min(frames, rate * ms / 1000)) * bytesPerFrame();
    return Bytes(decoded.end() - long(n), decoded.end());
}

Bytes GeneratedWav::decodedHead(int ms) const {
    const std::size_t n = std::size_t(std::min(frames, rate * ms / 1000)) * bytesPerFrame();
    return Bytes(decoded.begin(), decoded.begin() + long(n));
}

GeneratedWav makeWav(const WavOptions& o) {
    GeneratedWav wav;
    wav.rate = o.rate;
    wav.channels = o.channels;
    // At least one frame, so the generator never produces an empty sound.
    int frames = std::max(1, int(std::lround(o.seconds * o.rate)));

    // ADPCM comes in whole blocks: round the length up to them.
    // The usual block sizes: 256 bytes a channel at 8 and 11 kHz, 512 at
    // 22 kHz, 1024 at 44 and 48 kHz.
    const int blockAlign = 256 * o.channels * std::max(1, o.rate / 11025);
    const int imaBlockAlign = blockAlign;
    // After a 4-byte header per channel every byte holds two samples, plus the header's own
    // sample: 1024-byte mono blocks give (1024 - 4) * 8 / 4 + 1 = 2041 frames.
    const int imaFramesPerBlock = (imaBlockAlign - 4 * o.channels) * 8 / (4 * o.channels) + 1;
    const int msBlockAlign = blockAlign;
    // A 7-byte header per channel holds two samples: 1024-byte mono blocks give (1024 - 7) * 8 / 4
    // + 2 = 2036 frames.
    const int msFramesPerBlock = (msBlockAlign - 7 * o.channels) * 8 / (4 * o.channels) + 2;
    if (o.encoding == Encoding::ImaAdpcm)
        frames = (frames + imaFramesPerBlock - 1) / imaFramesPerBlock * imaFramesPerBlock;
    if (o.encoding == Encoding::MsAdpcm)
        frames = (frames + msFramesPerBlock - 1) / msFramesPerBlock * msFramesPerBlock;
    wav.frames = frames;

    const std::vector<std::int32_t> signal = testSignal(o.rate, o.channels, frames, o.identicalChannels);
    std::vector<std::int16_t> pcm16(signal.size());
    // The 16-bit form feeds Pcm16, the G.711 encodings and both ADPCM encoders; the other
    // encodings use the 32-bit signal directly.
    std::transform(signal.begin(), signal.end(), pcm16.begin(), top16);

    Format f;
    f.channels = std::uint16_t(o.channels);
    f.rate = std::uint32_t(o.rate);
    Bytes data;
    // fact stays -1 (no fact chunk) for integer PCM; validBits stays 0 unless the block-align
    // fallback below sets it.
    long long fact = -1;
    int validBits = 0;

    switch (o.encoding) {
    case Encoding::Pcm8:
        f.bits = 8;
        for (std::int32_t v : signal)
            put8(data, unsigned((v >> 24) + 128));
        wav.decoded = data;
        wav.format = DecodedFormat::U8;
        break;
    case Encoding::Pcm16:
        f.bits = 16;
        data = s16Bytes(pcm16);
        wav.decoded = data;
        wav.format = DecodedFormat::S16;
        break;
    case Encoding::Pcm24:
        f.bits = 24;
        for (std::int32_t v : signal) {
            // v >> 8 keeps the top 24 bits, written low, middle, high byte; the expected output is
            // the same value in the top of a 32-bit sample with the low 8 bits zero.
            const std::uint32_t u = std::uint32_t(v >> 8);
            put8(data, u & 0xFF);
            put16(data, (u >> 8) & 0xFFFF);
            put32(wav.decoded, std::uint32_t(v) & 0xFFFFFF00u);
        }
        wav.format = DecodedFormat::S32;
        break;
    case Encoding::Pcm32:
        f.bits = 32;
        for (std::int32_t v : signal)
            put32(data, std::uint32_t(v));
        wav.decoded = data;
        wav.format = DecodedFormat::S32;
        break;
    case Encoding::Float32:
        f.tag = kFloatTag;
        f.bits = 32;
        f.hasCbSize = true;
        for (std::int32_t v : signal)
            putFloat(data, float(double(v) / 2147483648.0));
        wav.decoded = data;
        wav.format = DecodedFormat::F32;
        fact = frames;
        break;
    case Encoding::MuLaw:
    case Encoding::ALaw: {
        const bool mu = o.encoding == Encoding::MuLaw;
        f.tag = mu ? kMuLawTag : kALawTag;
        f.bits = 8;
        f.hasCbSize = true;
        std::vector<std::int16_t> decoded;
        for (std::int16_t s : pcm16) {
            // The expected output is each code decoded again, not the original sample, since
            // companding loses precision.
            const std::uint8_t code = mu ? muLawEncode(s) : aLawEncode(s);
            put8(data, code);
            decoded.push_back(mu ? muLawDecode(code) : aLawDecode(code));
        }
        wav.decoded = s16Bytes(decoded);
        wav.format = DecodedFormat::S16;
        fact = frames;
        break;
    }
    case Encoding::ImaAdpcm: {
        f.tag = kImaAdpcmTag;
        f.bits = 4;
        f.blockAlign = std::uint16_t(imaBlockAlign);
        // Integer bytes per second, computed in 64 bits: 44100 * 1024 / 2041 gives 22125.
        f.byteRate = std::uint32_t(std::uint64_t(o.rate) * imaBlockAlign / imaFramesPerBlock);
        f.hasCbSize = true;
        // The IMA extension holds only the frames per block.
        put16(f.extension, unsigned(imaFramesPerBlock));
        std::vector<std::int16_t> decoded(pcm16.size());
        encodeIma(pcm16, o.channels, imaBlockAlign, imaFramesPerBlock, data, decoded);
        wav.decoded = s16Bytes(decoded);
        wav.format = DecodedFormat::S16;
        fact = frames;
        break;
    }
    case Encoding::MsAdpcm: {
        f.tag = kMsAdpcmTag;
        f.bits = 4;
        f.blockAlign = std::uint16_t(msBlockAlign);
        f.byteRate = std::uint32_t(std::uint64_t(o.rate) * msBlockAlign / msFramesPerBlock);
        f.hasCbSize = true;
        // The MS extension holds frames per block, the number of pairs, then each pair as signed
        // 16-bit values.
        put16(f.extension, unsigned(msFramesPerBlock));
        put16(f.extension, 7);
        for (const auto& pair : kMsCoef) {
            put16(f.extension, std::uint16_t(pair[0]));
            put16(f.extension, std::uint16_t(pair[1]));
        }
        std::vector<std::int16_t> decoded(pcm16.size());
        encodeMs(pcm16, o.channels, msFramesPerBlock, data, decoded);
        wav.decoded = s16Bytes(decoded);
        wav.format = DecodedFormat::S16;
        fact = frames;
        break;
    }
    }

    // Only ADPCM sets blockAlign above, so this covers PCM, float and G.711: Pcm24 stereo gives 6
    // bytes a frame and 264600 bytes a second at 44100 Hz. ADPCM keeps validBits at 0.
    if (f.blockAlign == 0) {
        f.blockAlign = std::uint16_t(f.bits / 8 * o.channels);
        f.byteRate = f.rate * f.blockAlign;
        validBits = f.bits;
    }
    // Wrapping comes last so the extensible form carries the final block align, byte rate and tag.
    if (o.extensible)
        f = extensibleOf(f, std::uint16_t(validBits));
    wav.file = riffFile(f, fact, data);
    return wav;
}

const char* brokenName(BrokenWav kind) {
    switch (kind) {
    case BrokenWav::Empty: return "empty";
    case BrokenWav::Text: return "text";
    case BrokenWav::TruncatedHeader: return "truncated_header";
    case BrokenWav::TruncatedData: return "truncated_data";
    case BrokenWav::ZeroChannels: return "zero_channels";
    case BrokenWav::ZeroRate: return "zero_rate";
    case BrokenWav::NoSamples: return "no_samples";
    case BrokenWav::Claims2GB: return "claims_2gb";
    case BrokenWav::Float64: return "float64";
    case BrokenWav::Gsm: return "gsm";
    case BrokenWav::UnknownFormatTag: return "unknown_format_tag";
    case BrokenWav::MissingDataChunk: return "missing_data_chunk";
    }
    return "?";
}

Bytes makeBrokenWav(BrokenWav kind) {
    // 0.3 s of 16-bit mono at 22050 Hz: 6615 frames, whose 13230 decoded bytes equal the good
    // file's data, so broken files can reuse them as sample data.
    const WavOptions pcm{Encoding::Pcm16, 22050, 1, 0.3};
    const GeneratedWav good = makeWav(pcm);
    Format f;
    f.channels = 1;
    f.rate = 22050;
    f.bits = 16;
    f.blockAlign = 2;
    f.byteRate = 44100;
    switch (kind) {
    case BrokenWav::Empty: return {};
    case BrokenWav::Text: {
        const std::string text = "This is a plain text file, not a sound.\n";
        Bytes b;
        for (int i = 0; i < 100; ++i)
            b.insert(b.end(), text.begin(), text.end());
        return b;
    }
    // 30 bytes end inside the fmt chunk, whose body spans bytes 20 to 35.
    case BrokenWav::TruncatedHeader: return Bytes(good.file.begin(), good.file.begin() + 30);
    // The headers survive, but the data size still claims the full length.
    case BrokenWav::TruncatedData: return Bytes(good.file.begin(), good.file.begin() + long(good.file.size() / 2));
    case BrokenWav::ZeroChannels: f.channels = 0; return riffFile(f, -1, good.decoded);
    case BrokenWav::ZeroRate:
        f.rate = 0;
        f.byteRate = 0;
        return riffFile(f, -1, good.decoded);
    case BrokenWav::NoSamples: return riffFile(f, -1, {});
    case BrokenWav::Claims2GB: {
        Bytes b = good.file;
        const std::uint32_t claimed = 0x80000000u;
        // RIFF size and data size both claim 2 GB; the samples that follow
        // are the 0.3 s of the good file.
        Bytes riffSize;
        // Offset 4 is the RIFF size; offset 40 is the data size, after 12 bytes of RIFF header and
        // WAVE, 24 of fmt chunk and the 4-byte data tag.
        put32(riffSize, claimed + 36);
        std::copy(riffSize.begin(), riffSize.end(), b.begin() + 4);
        Bytes dataSize;
        put32(dataSize, claimed);
        std::copy(dataSize.begin(), dataSize.end(), b.begin() + 40);
        return b;
    }
    case BrokenWav::Float64: {
        f.tag = kFloatTag;
        f.bits = 64;
        f.blockAlign = 8;
        f.byteRate = 8 * 22050;
        f.hasCbSize = true;
        Bytes data;
        // Reads each little-endian 16-bit sample, scales it into [-1, 1) and writes the double's
        // low word first.
        for (std::size_t i = 0; i < good.decoded.size(); i += 2) {
            const double v = std::int16_t(good.decoded[i] | (good.decoded[i + 1] << 8)) / 32768.0;
            std::uint64_t bits;
            std::memcpy(&bits, &v, 8);
            put32(data, std::uint32_t(bits));
            put32(data, std::uint32_t(bits >> 32));
        }
        return riffFile(f, long(good.frames), data);
    }
    case BrokenWav::Gsm: {
        // GSM 6.10 (tag 0x31): 65-byte blocks of 320 frames, which SDL does
        // not decode. The blocks hold the good sound's bytes, as any data.
        f.tag = 0x0031;
        f.bits = 0;
        f.blockAlign = 65;
        // Integer division: 22050 * 65 / 320 gives 4478.
        f.byteRate = 22050 * 65 / 320;
        f.hasCbSize = true;
        // The data is cut to whole 65-byte blocks: 13230 bytes give 203 blocks, 13195 bytes, and a
        // fact of 203 * 320 = 64960 frames.
        Bytes data(good.decoded.begin(), good.decoded.begin() + long(good.decoded.size() / 65 * 65));
        return riffFile(f, long(data.size() / 65 * 320), data);
    }
    // 0x7A7A is none of the tags this file writes.
    case BrokenWav::UnknownFormatTag: f.tag = 0x7A7A; return riffFile(f, -1, good.decoded);
    case BrokenWav::MissingDataChunk: {
        // Built with no samples, the file ends in the data tag and a zero size; dropping those 8
        // bytes leaves 36, and the RIFF size is rewritten as 28.
        Bytes b = riffFile(f, -1, {});
        b.resize(b.size() - 8);
        const std::uint32_t riffSize = std::uint32_t(b.size() - 8);
        b[4] = riffSize & 0xFF;
        b[5] = (riffSize >> 8) & 0xFF;
        b[6] = (riffSize >> 16) & 0xFF;
        b[7] = riffSize >> 24;
        return b;
    }
    }
    return {};
}

// Replaces any existing file; true only when a single write call takes every byte.
bool writeFile(const QString& path, const Bytes& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// An empty result can mean either a file that failed to open or an empty file.
Bytes readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
}

// An empty needle matches at 0; otherwise the result is a byte offset into haystack, or -1.
long long findBytes(const Bytes& haystack, const Bytes& needle) {
    if (needle.empty())
        return 0;
    const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return it == haystack.end() ? -1 : (it - haystack.begin());
}

// G.711 as in the ITU reference: µ-law with a bias of 0x84 and clipping at
// 32635; A-law on the 13-bit magnitude with even bits inverted.
std::uint8_t muLawEncode(std::int16_t sample) {
    // Example: sample 0 becomes 0x84 after the bias, no bit from 0x4000 down to 0x100 is set, so
    // the exponent drops to 0, the mantissa is 0 and the inverted code is 0xFF, the positive zero.
    int v = sample;
    const std::uint8_t sign = v < 0 ? 0x80 : 0x00;
    if (v < 0)
        v = -v;
    // Clipping at 32635 keeps the biased magnitude within 32767.
    v = std::min(v, 32635) + 0x84;
    int exponent = 7;
    for (int mask = 0x4000; (v & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (v >> (exponent + 3)) & 0x0F;
    return std::uint8_t(~(sign | (exponent << 4) | mantissa));
}

std::int16_t muLawDecode(std::uint8_t code) {
    const int u = ~code & 0xFF;
    const int exponent = (u >> 4) & 7;
    const int mantissa = u & 0x0F;
    // Inverts the encoder's bias and shift: code 0x80 gives u = 0x7F, exponent 7, mantissa 15,
    // ((120 + 132) << 7) - 132 = 32124, positive because u's sign bit is clear.
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return std::int16_t((u & 0x80) ? -magnitude : magnitude);
}

std::uint8_t aLawEncode(std::int16_t sample) {
    // Works on the 13-bit magnitude; a negative v becomes -v - 1, so -1 maps to magnitude 0 with
    // the sign bit cleared.
    int v = sample >> 3;
    std::uint8_t sign = 0x80;
    if (v < 0) {
        sign = 0x00;
        v = -v - 1;
    }
    v = std::min(v, 0xFFF);
    int segment = 0;
    // The segment counts how many of the limits 0x1F, 0x3F, ... v exceeds, at most 7.
    for (int limit = 0x1F; v > limit && segment < 7; limit = (limit << 1) | 1)
        ++segment;
    const int mantissa = segment == 0 ? (v >> 1) & 0x0F : (v >> segment) & 0x0F;
    // A set sign bit means positive here: sample 8 gives v = 1, segment 0, mantissa 0 and code
    // 0x80 ^ 0x55 = 0xD5.
    return std::uint8_t((sign | (segment << 4) | mantissa) ^ 0x55);
}

std::int16_t aLawDecode(std::uint8_t code) {
    const int a = code ^ 0x55;
    // Example: code 0x00 gives a = 0x55, t = 80, segment 5, t = 80 + 0x108 = 344 shifted left 4 =
    // 5504, negative because bit 0x80 is clear.
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        t += 8;
    } else {
        t += 0x108;
        if (segment > 1)
            t <<= segment - 1;
    }
    return std::int16_t((a & 0x80) ? t : -t);
}

} // namespace lumetick::soundtest
