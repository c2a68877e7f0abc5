// The browser's decoding, until libsndfile and libsoxr are built for it:
// SDL2_mixer's own decoders into the open mixer's 48 kHz stereo. Exact for
// WAV; other formats at other rates may lose their last few hundred frames
// there (the mixer does not flush its resampler).
#include "audio/sound_decode.h"

#include "media/csdl.h"

#include <SDL_mixer.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace sound_decode {

namespace {

// Any one block the decoder may ask for through SDL: the decoded samples a
// few times over (a rate or channel conversion's working room), and 1 MiB.
std::size_t AllocationLimit(std::int64_t frames)
{
    return std::size_t(frames) * 4 * 4 + (std::size_t(1) << 20);
}

}  // namespace

Decoded Decode(const void* data, std::size_t size, std::int64_t limit)
{
    if (size > std::size_t(INT_MAX)) return Failed("too long (a file of %zu bytes)", size);
    SDL_RWops* source = sdl.RWFromConstMem(data, int(size));
    if (source == nullptr) return Failed("%s", sdl.GetError());
    sdl.SetAllocationLimit(AllocationLimit(limit));
    Mix_Chunk* chunk = sdl.LoadWAV_RW(source, 1);
    sdl.SetAllocationLimit(0);
    if (chunk == nullptr) {
        const char* why = sdl.GetError();
        if (std::strstr(why, "Out of memory") != nullptr || std::strstr(why, "out of memory"))
            return Failed("too long (more than the limit of %.1f s decoded)",
                          double(limit) / 48000);
        return Failed("corrupt (%s)", why);
    }
    Decoded decoded;
    decoded.frames = std::int64_t(chunk->alen / 4);
    if (decoded.frames > limit) {
        sdl.FreeChunk(chunk);
        return Failed("too long (more than the limit of %.1f s decoded)", double(limit) / 48000);
    }
    if (decoded.frames > 0) {
        decoded.samples = new (std::nothrow) std::int16_t[std::size_t(decoded.frames) * 2];
        if (decoded.samples == nullptr) {
            sdl.FreeChunk(chunk);
            return Failed("too long (no memory for the decoded samples)");
        }
        std::memcpy(decoded.samples, chunk->abuf, std::size_t(decoded.frames) * 4);
    }
    sdl.FreeChunk(chunk);
    return decoded;
}

}  // namespace sound_decode
