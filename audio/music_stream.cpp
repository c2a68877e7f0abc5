// Music decoded by the toolkit: libsndfile reads the file (its format found
// from its bytes, never its name) a block at a time at its own rate, libsoxr
// brings other rates to 48 kHz and is flushed at the end, and the mixer is
// shown the result as the data of a WAV of 48 kHz 16-bit stereo, read as it
// plays. A play of N frames at R Hz is round(N x 48000 / R) frames long, and
// every play of a loop begins the file afresh (the mixer seeks to the data's
// start). The mixer reads from its audio thread, holding its lock, or from
// Open's: never from two at once.
#include "audio/music_stream.h"

#include "audio/sound_decode.h"
#include "media/csdl.h"
#include "platform/files.h"

#include <sndfile.h>
#include <soxr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace music_stream {

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 2048;             // frames read from the file at a time
constexpr std::int64_t kHeader = 44;     // the WAV header's bytes
constexpr std::int64_t kFrameBytes = 4;  // 16-bit stereo
// The data the WAV claims: what its 32-bit length can say, in whole frames
// (6.2 hours); a music ends where its decoder does, before that.
constexpr std::int64_t kData = (std::int64_t(0xFFFFFFFF) - kHeader) / kFrameBytes * kFrameBytes;

}  // namespace

struct Decoder {
    SDL_RWops source{};  // the WAV the mixer reads
    int fd = -1;
    std::int64_t fileSize = 0;
    SNDFILE* file = nullptr;
    int channels = 0, rate = 0;
    bool floats = false;         // read as floats and scaled here (libsndfile would round them)
    soxr_t resampler = nullptr;  // null at 48 kHz
    unsigned char header[kHeader] = {};
    std::int64_t at = 0;          // the mixer's position in the WAV
    std::int64_t made = kHeader;  // the WAV's position the decoder has reached
    bool read = false;            // read to the file's end
    bool ended = false;           // and the resampler flushed
    // Decoded frames not yet given out, from `next`.
    std::int16_t out[2 * 8192] = {};
    std::int64_t outFrames = 0, next = 0;
    // Frames read and made stereo but not yet taken by the resampler.
    float stereo[2 * kBlock] = {};
    std::size_t inFrames = 0, taken = 0;
    float block[8 * kBlock] = {};
    short shorts[8 * kBlock] = {};
};

namespace {

constexpr std::int64_t kOutFrames = 8192;

// libsndfile's view of the file, through the platform's calls.
sf_count_t FileLength(void* user) { return static_cast<Decoder*>(user)->fileSize; }
sf_count_t FileSeek(sf_count_t offset, int whence, void* user)
{
    return platform::Seek(static_cast<Decoder*>(user)->fd, offset, whence);
}
sf_count_t FileRead(void* out, sf_count_t count, void* user)
{
    auto* d = static_cast<Decoder*>(user);
    sf_count_t got = 0;
    while (got < count) {
        const long long n =
            platform::Read(d->fd, static_cast<char*>(out) + got, std::size_t(count - got));
        if (n <= 0) break;
        got += n;
    }
    return got;
}
sf_count_t FileWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t FileTell(void* user)
{
    return platform::Seek(static_cast<Decoder*>(user)->fd, 0, SEEK_CUR);
}

void Put(unsigned char* at, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void Tag(unsigned char* at, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(tag[i]);
}

// The WAV header: PCM, 2 channels, 48 kHz, 16 bits, kData bytes of data.
void MakeHeader(unsigned char* h)
{
    Tag(h, "RIFF");
    Put(h + 4, std::uint32_t(kHeader - 8 + kData), 4);
    Tag(h + 8, "WAVE");
    Tag(h + 12, "fmt ");
    Put(h + 16, 16, 4);
    Put(h + 20, 1, 2);
    Put(h + 22, 2, 2);
    Put(h + 24, kRate, 4);
    Put(h + 28, kRate * 4, 4);
    Put(h + 32, 4, 2);
    Put(h + 34, 16, 2);
    Tag(h + 36, "data");
    Put(h + 40, std::uint32_t(kData), 4);
}

// The decoder back at the file's start.
void Restart(Decoder& d)
{
    (void)sf_seek(d.file, 0, SEEK_SET);
    if (d.resampler != nullptr) (void)soxr_clear(d.resampler);
    d.made = kHeader;
    d.read = d.ended = false;
    d.outFrames = d.next = 0;
    d.inFrames = d.taken = 0;
}

// Frames of any channel count as stereo: mono to both sides, more than two
// channels their first two.
template <typename T> void Stereo(const T* in, sf_count_t frames, int channels, T* out)
{
    for (sf_count_t i = 0; i < frames; ++i) {
        out[2 * i] = in[i * channels];
        out[2 * i + 1] = in[i * channels + (channels > 1 ? 1 : 0)];
    }
}

// More decoded frames in `out`; false at the end.
bool Refill(Decoder& d)
{
    d.outFrames = d.next = 0;
    if (d.ended) return false;
    if (d.resampler == nullptr) {
        // At 48 kHz the samples are kept as they are.
        sf_count_t got = 0;
        if (d.floats) {
            got = sf_readf_float(d.file, d.block, kBlock);
            for (sf_count_t i = 0; i < got * d.channels; ++i)
                d.shorts[i] = sound_decode::Sixteen(d.block[i]);
        } else {
            got = sf_readf_short(d.file, d.shorts, kBlock);
        }
        if (got <= 0) {
            d.ended = true;
            return false;
        }
        Stereo(d.shorts, got, d.channels, d.out);
        d.outFrames = got;
        return true;
    }
    for (;;) {
        if (d.taken == d.inFrames && !d.read) {
            const sf_count_t got = sf_readf_float(d.file, d.block, kBlock);
            d.inFrames = got > 0 ? std::size_t(got) : 0;
            d.taken = 0;
            d.read = got <= 0;  // then flushed
            if (got > 0) Stereo(d.block, got, d.channels, d.stereo);
        }
        const bool flushing = d.taken == d.inFrames && d.read;
        std::size_t used = 0, made = 0;
        // A null input tells soxr the signal has ended: it gives out what
        // it still holds.
        const soxr_error_t error =
            soxr_process(d.resampler, flushing ? nullptr : d.stereo + 2 * d.taken,
                         d.inFrames - d.taken, &used, d.out, std::size_t(kOutFrames), &made);
        d.taken += used;
        d.outFrames = std::int64_t(made);
        if (made > 0) return true;
        if (flushing || error != nullptr) {
            d.ended = true;
            return false;
        }
    }
}

// The next decoded frames' bytes into `into`, as many as `bytes` or as
// there are: how many.
std::size_t Produce(Decoder& d, unsigned char* into, std::size_t bytes)
{
    std::size_t given = 0;
    while (given < bytes) {
        if (d.next == d.outFrames && !Refill(d)) break;
        // Byte-exact, though the mixer reads whole frames.
        const std::int64_t offset = (d.made - kHeader) % kFrameBytes;
        const std::int64_t left = (d.outFrames - d.next) * kFrameBytes - offset;
        const std::size_t n = std::size_t(left) < bytes - given ? std::size_t(left) : bytes - given;
        if (into != nullptr)
            std::memcpy(into + given,
                        reinterpret_cast<const unsigned char*>(d.out + 2 * d.next) + offset, n);
        given += n;
        d.made += std::int64_t(n);
        d.next += (offset + std::int64_t(n)) / kFrameBytes;
    }
    return given;
}

// SDL's view of the WAV.
Sint64 Size(SDL_RWops* source)
{
    (void)source;
    return kHeader + kData;
}
Sint64 Seek(SDL_RWops* source, Sint64 offset, int whence)
{
    auto* d = static_cast<Decoder*>(source->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_CUR ? d->at : whence == RW_SEEK_END ? kHeader + kData : 0;
    const Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start");
    d->at = to;
    return to;
}
size_t Read(SDL_RWops* source, void* data, size_t size, size_t count)
{
    auto* d = static_cast<Decoder*>(source->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    auto* into = static_cast<unsigned char*>(data);
    std::size_t wanted = size * count, given = 0;
    if (d->at < kHeader) {
        const std::size_t n =
            std::size_t(kHeader - d->at) < wanted ? std::size_t(kHeader - d->at) : wanted;
        std::memcpy(into, d->header + d->at, n);
        given += n;
        d->at += std::int64_t(n);
    }
    if (d->at >= kHeader + kData)
        wanted = given;
    else if (wanted - given > std::size_t(kHeader + kData - d->at))
        wanted = given + std::size_t(kHeader + kData - d->at);
    if (given < wanted) {
        // Another place than where the decoder is (a seek): from the start
        // again if it is behind, then decoded up to it.
        if (d->at < d->made) Restart(*d);
        while (d->made < d->at)
            if (Produce(*d, nullptr,
                        std::size_t(d->at - d->made < 65536 ? d->at - d->made : 65536)) == 0)
                break;
        if (d->made == d->at) {
            const std::size_t n = Produce(*d, into + given, wanted - given);
            given += n;
            d->at += std::int64_t(n);
        }
    }
    return given / size;
}
size_t Write(SDL_RWops*, const void*, size_t, size_t) { return 0; }
int CloseSource(SDL_RWops*) { return 0; }  // the decoder is freed by Close

void Free(Decoder* d)
{
    if (d == nullptr) return;
    if (d->resampler != nullptr) soxr_delete(d->resampler);
    if (d->file != nullptr) (void)sf_close(d->file);
    if (d->fd >= 0) (void)platform::Close(d->fd);
    delete d;
}

bool Fail(Decoder* d, char* error, std::size_t size, const char* reason)
{
    (void)std::snprintf(error, size, "%s", reason);
    Free(d);
    return false;
}

}  // namespace

bool Open(const char* path, Opened& opened, char* error, std::size_t size)
{
    opened = Opened{};
    auto* d = new (std::nothrow) Decoder;
    if (d == nullptr) return Fail(d, error, size, "no memory for its decoder");
    d->fd = platform::OpenToRead(path);
    platform::FileFacts about;
    if (d->fd < 0 || !platform::Facts(d->fd, about) || !about.regular)
        return Fail(d, error, size, "it could not be opened again");
    d->fileSize = about.size;
    SF_VIRTUAL_IO io{FileLength, FileSeek, FileRead, FileWrite, FileTell};
    SF_INFO info{};
    d->file = sf_open_virtual(&io, SFM_READ, &info, d);
    if (d->file == nullptr) return Fail(d, error, size, sf_strerror(nullptr));
    d->channels = info.channels;
    d->rate = info.samplerate;
    if (d->channels < 1 || d->channels > 8 || d->rate < 1 || d->rate > 384000) {
        char reason[96];
        (void)std::snprintf(reason, sizeof reason, "%d channels at %d frames a second", d->channels,
                            d->rate);
        return Fail(d, error, size, reason);
    }
    (void)sf_command(d->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // float files never wrap
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    d->floats = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
    if (d->rate != kRate) {
        soxr_error_t problem = nullptr;
        soxr_io_spec_t types = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
        types.flags |= SOXR_NO_DITHER;  // the same samples every time, as a Sound's
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // on the mixer's thread
        d->resampler = soxr_create(double(d->rate), kRate, 2, &problem, &types, &quality, &runtime);
        if (d->resampler == nullptr) return Fail(d, error, size, problem);
    }
    MakeHeader(d->header);
    d->source.size = Size;
    d->source.seek = Seek;
    d->source.read = Read;
    d->source.write = Write;
    d->source.close = CloseSource;
    d->source.type = SDL_RWOPS_UNKNOWN;
    d->source.hidden.unknown.data1 = d;
    opened.music = sdl.LoadWAVMusic(&d->source);
    if (opened.music == nullptr) return Fail(d, error, size, sdl.GetError());
    opened.decoder = d;
    if (info.frames > 0 && info.frames < (sf_count_t(1) << 40))
        opened.seconds = double(info.frames) / d->rate;
    return true;
}

void Close(Opened& opened)
{
    if (opened.music != nullptr) sdl.FreeMusic(opened.music);  // halted first
    Free(opened.decoder);
    opened = Opened{};
}

}  // namespace music_stream
