// Sound::Load and LoadFromMemory. A file is read whole, its header checked
// (sound_format.h) and refused over the load limit before it is decoded at
// its own rate and resampled to 48 kHz (sound_decode.h) into a buffer of its
// own, so a failure anywhere leaves the sound as it was.
#include "audio/audio.h"
#include "audio/fail_line.h"
#include "audio/sound.h"
#include "audio/sound_decode.h"
#include "audio/sound_format.h"
#include "platform/files.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What QuickLoad_RAW can cover: its length is 32-bit bytes.
constexpr std::int64_t kMostFrames = std::int64_t(UINT32_MAX / (2 * Sound::kChannels));

std::int64_t Limit(std::int64_t limit) { return limit < kMostFrames ? limit : kMostFrames; }

// "cannot load NAME: REASON" on one line: control characters in the name
// and in the mixer's texts shown as '?'.
template <typename... Values>
bool Fail(char* error, std::size_t size, const char* name, const char* format, Values... values)
{
    return audio_fail::Line(error, size, "cannot load", name, format, values...);
}
bool Fail(char* error, std::size_t size, const char* name, const char* reason)
{
    return audio_fail::Line(error, size, "cannot load", name, "%s", reason);
}

// The largest file worth reading: 8 channels of 32-bit samples at 48 kHz.
std::int64_t FileLimit(std::int64_t frames) { return 32 * frames + (std::int64_t(1) << 20); }

}  // namespace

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
        if (file.problem == platform::ReadProblem::TooLarge)
            return Fail(error_, sizeof error_, path, "too long (a file of %lld bytes)",
                        static_cast<long long>(file.fileSize));
        if (file.problem == platform::ReadProblem::NoMemory)
            return Fail(error_, sizeof error_, path, "too long (no memory for %lld bytes)",
                        static_cast<long long>(file.fileSize));
        return audio_fail::Unread(error_, sizeof error_, "cannot load", path, file);
    }
    const bool loaded = Decode(path, file.bytes, file.size);
    std::free(file.bytes);
    return loaded;
}
