// libsndfile reads WAV, FLAC, Ogg Vorbis and MP3 from memory at the file's
// own rate; at 48 kHz its 16-bit samples are kept as they are, otherwise
// libsoxr (high quality, linear phase, no dither) resamples the float
// samples and is flushed at the end, so nothing of the tail is lost.
#include "audio/sound_decode.h"

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace sound_decode {

namespace {

constexpr int kRate = 48000;
constexpr sf_count_t kBlock = 4096;  // frames read at a time

struct Memory {
    const unsigned char* data;
    sf_count_t size, at;
};

sf_count_t Length(void* user) { return static_cast<Memory*>(user)->size; }
sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<Memory*>(user);
    const sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    const sf_count_t to = base + offset;
    if (to < 0 || to > m->size) return -1;
    m->at = to;
    return to;
}
sf_count_t Read(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    const sf_count_t n = count < m->size - m->at ? count : m->size - m->at;
    if (n > 0) std::memcpy(out, m->data + m->at, std::size_t(n));
    m->at += n > 0 ? n : 0;
    return n > 0 ? n : 0;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<Memory*>(user)->at; }

// Frames of any channel count as stereo: mono to both sides, more than two
// channels their first two.
template <typename T> void Stereo(const T* in, sf_count_t frames, int channels, T* out)
{
    for (sf_count_t i = 0; i < frames; ++i) {
        out[2 * i] = in[i * channels];
        out[2 * i + 1] = in[i * channels + (channels > 1 ? 1 : 0)];
    }
}

// The decoded stereo frames, grown as they come (from the length the file
// claims, so usually never); new[] as Sound keeps them.
struct Output {
    std::int16_t* samples = nullptr;
    std::int64_t frames = 0, capacity = 0;
    ~Output() { delete[] samples; }
    // Room for `more` frames at the end; false when that passes `limit`
    // (tooLong) or there is no memory.
    bool Grow(std::int64_t more, std::int64_t limit, bool& tooLong)
    {
        if (frames + more > limit) {
            tooLong = true;
            return false;
        }
        if (frames + more <= capacity) return true;
        std::int64_t wanted = capacity < 4096 ? 4096 : capacity * 2;
        if (wanted < frames + more) wanted = frames + more;
        if (wanted > limit) wanted = limit;
        auto* grown = new (std::nothrow) std::int16_t[std::size_t(wanted) * 2];
        if (grown == nullptr) return false;
        if (frames > 0) std::memcpy(grown, samples, std::size_t(frames) * 2 * sizeof *samples);
        delete[] samples;
        samples = grown;
        capacity = wanted;
        return true;
    }
    std::int16_t* End() { return samples + 2 * frames; }
};

}  // namespace

std::int16_t Sixteen(float sample)
{
    const float v = sample * 32768.0f;
    if (v != v) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return std::int16_t(std::lrint(v));
}

Decoded Decode(const void* data, std::size_t size, std::int64_t limit)
{
    Memory memory{static_cast<const unsigned char*>(data), sf_count_t(size), 0};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) return Failed("corrupt (%s)", sf_strerror(nullptr));
    const int channels = info.channels;
    const int rate = info.samplerate;
    if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) {
        sf_close(file);
        return Failed("corrupt (%d channels at %d frames a second)", channels, rate);
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);  // float files never wrap

    Output out;
    // What the header claims, at 48 kHz, as the first guess of the room.
    if (info.frames > 0 && info.frames < (sf_count_t(1) << 40)) {
        bool ignored = false;
        const std::int64_t claimed = std::int64_t(info.frames) * kRate / rate + 2;
        (void)out.Grow(claimed < limit ? claimed : limit, limit, ignored);
    }
    bool tooLong = false, noMemory = false;
    const char* broken = nullptr;
    if (rate == kRate) {
        // On the heap: a decoder may run on a thread of a small stack.
        const std::unique_ptr<short[]> block(new (std::nothrow) short[kBlock * 8]);
        // A float file's samples are read as floats and scaled here: read as
        // 16-bit, libsndfile would round the floats themselves (-1 .. 1 to
        // next to silence).
        const int encoding = info.format & SF_FORMAT_SUBMASK;
        const bool floats = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
        const std::unique_ptr<float[]> real(floats ? new (std::nothrow) float[kBlock * 8]
                                                   : nullptr);
        noMemory = block == nullptr || (floats && real == nullptr);
        while (!noMemory) {
            const sf_count_t got = floats ? sf_readf_float(file, real.get(), kBlock)
                                          : sf_readf_short(file, block.get(), kBlock);
            if (got <= 0) break;
            if (floats)
                for (sf_count_t i = 0; i < got * channels; ++i) block[i] = Sixteen(real[i]);
            if (!out.Grow(got, limit, tooLong)) {
                noMemory = !tooLong;
                break;
            }
            Stereo(block.get(), got, channels, out.End());
            out.frames += got;
        }
    } else {
        soxr_error_t error = nullptr;
        soxr_io_spec_t types = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
        types.flags |= SOXR_NO_DITHER;  // the same samples every time
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_t resampler = soxr_create(double(rate), kRate, 2, &error, &types, &quality, nullptr);
        if (resampler == nullptr) {
            sf_close(file);
            return Failed("cannot resample (%s)", error);
        }
        const std::unique_ptr<float[]> block(new (std::nothrow) float[kBlock * 8]),
            stereo(new (std::nothrow) float[kBlock * 2]);
        noMemory = block == nullptr || stereo == nullptr;
        // The most one block can become, at any rate of 1 Hz or more.
        const std::int64_t most = std::int64_t(kBlock) * kRate / rate + 64;
        for (bool flushing = false; !noMemory;) {
            sf_count_t got = 0;
            if (!flushing) {
                got = sf_readf_float(file, block.get(), kBlock);
                if (got <= 0) {
                    got = 0;
                    flushing = true;
                }
                Stereo(block.get(), got, channels, stereo.get());
            }
            // The block in as many calls as soxr needs room for (all of it
            // at once, but for a backlog); when flushing, until it has no
            // more to give.
            std::size_t taken = 0, made = 0, used = 0;
            do {
                // Room for the block's output, or as much as the limit
                // leaves: one frame past it shows the sound is too long.
                const std::int64_t left = limit - out.frames + 1;
                const std::int64_t room = most < left ? most : left;
                if (!out.Grow(room, limit + 1, tooLong)) {
                    noMemory = true;
                    break;
                }
                // A null input tells soxr the signal has ended: it gives
                // out what it still holds.
                error = soxr_process(resampler, flushing ? nullptr : stereo.get() + 2 * taken,
                                     std::size_t(got) - taken, &used, out.End(), std::size_t(room),
                                     &made);
                if (error != nullptr) broken = error;
                taken += used;
                out.frames += std::int64_t(made);
                if (out.frames > limit) tooLong = true;
            } while (broken == nullptr && !tooLong &&
                     (flushing ? made > 0 : taken < std::size_t(got) && used + made > 0));
            if (broken != nullptr || tooLong || noMemory) break;
            if (flushing) break;
        }
        soxr_delete(resampler);
    }
    const int sfError = sf_error(file);
    sf_close(file);
    if (broken != nullptr) return Failed("cannot resample (%s)", broken);
    if (tooLong)
        return Failed("too long (more than the limit of %.1f s decoded)", double(limit) / kRate);
    if (noMemory) return Failed("too long (no memory for the decoded samples)");
    if (sfError != SF_ERR_NO_ERROR && out.frames == 0)
        return Failed("corrupt (%s)", sf_error_number(sfError));

    Decoded decoded;
    decoded.frames = out.frames;
    if (out.frames > 0) {
        decoded.samples = out.samples;
        out.samples = nullptr;
    }
    return decoded;
}

}  // namespace sound_decode
