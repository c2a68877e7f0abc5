// Sound's samples: moved, released, and handed to the mixer as a chunk. The
// loading of files is sound_load.cpp's, so that a program of tones alone
// links no decoder.
#include "audio/sound.h"

#include "media/csdl.h"

#include <SDL_mixer.h>

#include <cstring>

// The chunk refers to the sample buffer by address, so both pointers move together and the chunk
// stays valid. Clearing them in the source keeps its destructor from freeing what now belongs
// here.
Sound::Sound(Sound&& other) noexcept
    : samples_(other.samples_), frames_(other.frames_), chunk_(other.chunk_),
      loadLimit_(other.loadLimit_)
{
    std::memcpy(error_, other.error_, sizeof error_);
    other.samples_ = nullptr;
    other.frames_ = 0;
    other.chunk_ = nullptr;
}

Sound& Sound::operator=(Sound&& other) noexcept
{
    // Without this test, assigning a sound to itself would release its samples and then leave it
    // empty.
    if (this != &other) {
        Release();
        samples_ = other.samples_;
        frames_ = other.frames_;
        chunk_ = other.chunk_;
        loadLimit_ = other.loadLimit_;
        std::memcpy(error_, other.error_, sizeof error_);
        other.samples_ = nullptr;
        other.frames_ = 0;
        other.chunk_ = nullptr;
    }
    return *this;
}

Sound::~Sound() { Release(); }

void Sound::Release()
{
    // The mixer stops every voice playing the chunk before it lets it go.
    if (chunk_ != nullptr) sdl.FreeChunk(chunk_);
    chunk_ = nullptr;
    // Freed only after the chunk, which points into this buffer; the other order would leave a
    // playing voice reading freed memory.
    delete[] samples_;
    samples_ = nullptr;
    frames_ = 0;
}

// Takes ownership of an array made with new[], as Release frees it with delete[]. A null pointer
// with 0 frames makes the sound empty.
void Sound::Take(std::int16_t* samples, std::int64_t frames)
{
    Release();
    samples_ = samples;
    frames_ = frames;
}

// Makes the chunk on first use and keeps it; it borrows samples_ and copies nothing. An empty
// sound gives null, and after a failure the next call tries again. One second is 48,000 frames, so
// 192,000 bytes.
Mix_Chunk* Sound::Chunk() const
{
    if (chunk_ == nullptr && frames_ > 0)
        chunk_ = sdl.QuickLoad_RAW(reinterpret_cast<std::uint8_t*>(samples_),
                                   std::uint32_t(frames_ * 2 * kChannels));
    return chunk_;
}
