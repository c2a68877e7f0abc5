// Sound's samples and Sound::Load. A file is read whole, its header checked
// (sound_format.h) and refused over the load limit before it is decoded at
// its own rate and resampled to 48 kHz (sound_decode.h) into a buffer of its
// own, so a failure anywhere leaves the sound as it was.
#include "audio/sound.h"

#include "audio/audio.h"
#include "audio/sound_decode.h"
#include "audio/sound_format.h"
#include "media/csdl.h"
#include "platform/files.h"

#include <SDL_mixer.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// What QuickLoad_RAW can cover: its length is 32-bit bytes.
constexpr std::int64_t kMostFrames = std::int64_t(UINT32_MAX / (2 * Sound::kChannels));

std::int64_t Limit(std::int64_t limit) { return limit < kMostFrames ? limit : kMostFrames; }

// "cannot load NAME: REASON" on one line: control characters in the name
// and in the mixer's texts shown as '?'.
template <typename... Values>
bool Fail(char* error, std::size_t size, const char* name, const char* format, Values... values)
{
    char reason[192];
    (void)std::snprintf(reason, sizeof reason, format, values...);
    (void)std::snprintf(error, size, "cannot load %s: %s", name, reason);
    for (char* c = error; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    return false;
}
bool Fail(char* error, std::size_t size, const char* name, const char* reason)
{
    return Fail(error, size, name, "%s", reason);
}

// The largest file worth reading: 8 channels of 32-bit samples at 48 kHz.
std::int64_t FileLimit(std::int64_t frames) { return 32 * frames + (std::int64_t(1) << 20); }

}  // namespace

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
    delete[] samples_;
    samples_ = nullptr;
    frames_ = 0;
}

void Sound::Take(std::int16_t* samples, std::int64_t frames)
{
    Release();
    samples_ = samples;
    frames_ = frames;
}

Mix_Chunk* Sound::Chunk() const
{
    if (chunk_ == nullptr && frames_ > 0)
        chunk_ = sdl.QuickLoad_RAW(reinterpret_cast<std::uint8_t*>(samples_),
                                   std::uint32_t(frames_ * 2 * kChannels));
    return chunk_;
}

bool Sound::LoadFromMemory(const void* data, std::size_t size)
{
    return Decode("memory", data, size);
}

bool Sound::Decode(const char* name, const void* data, std::size_t size)
{
    using sound_format::Verdict;
    const std::int64_t limit = Limit(loadLimit_);
    const auto* bytes = static_cast<const unsigned char*>(data);
    const sound_format::Header header =
        sound_format::Inspect(bytes, data == nullptr ? 0 : size, limit);
    if (header.verdict != Verdict::Fine)
        return Fail(error_, sizeof error_, name, "%s (%s)", sound_format::Word(header.verdict),
                    header.detail);
    if (!audio.IsOpen())
        return Fail(error_, sizeof error_, name, "no audio device open to decode with");

    sound_decode::Decoded decoded = sound_decode::Decode(data, size, limit);
    if (decoded.frames < 0) return Fail(error_, sizeof error_, name, "%s", decoded.error);
    Take(decoded.samples, decoded.frames);
    error_[0] = '\0';
    return true;
}

bool Sound::Load(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return Fail(error_, sizeof error_, "a sound", "no file name");  // Image's words
    platform::WholeFile file;
    if (!platform::ReadWhole(path, FileLimit(Limit(loadLimit_)), file)) {
        using platform::ReadProblem;
        switch (file.problem) {
        case ReadProblem::Missing:
            return Fail(error_, sizeof error_, path, "missing (no such file)");
        case ReadProblem::Folder:
            return Fail(error_, sizeof error_, path, "not a sound (a folder)");
        case ReadProblem::NotRegular:
            return Fail(error_, sizeof error_, path, "not a sound (not a regular file)");
        case ReadProblem::TooLarge:
            return Fail(error_, sizeof error_, path, "too long (a file of %lld bytes)",
                        static_cast<long long>(file.fileSize));
        case ReadProblem::NoMemory:
            return Fail(error_, sizeof error_, path, "too long (no memory for %lld bytes)",
                        static_cast<long long>(file.fileSize));
        case ReadProblem::Short:
            return Fail(error_, sizeof error_, path, "%s",
                        file.code != 0 ? std::strerror(file.code) : "truncated (the file shrank)");
        default:
            return Fail(error_, sizeof error_, path, "%s", std::strerror(file.code));
        }
    }
    const bool loaded = Decode(path, file.bytes, file.size);
    std::free(file.bytes);
    return loaded;
}
