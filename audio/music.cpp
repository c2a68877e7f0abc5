// Music::Open: the file's start is read and its header checked as a
// Sound's is (the rest is not read here: a header whose data goes on past
// what was read is taken as it is, and a file that ends early plays what it
// has); then it is opened to stream from (music_stream.h).
#include "audio/music.h"

#include "audio/audio.h"
#include "audio/fail_line.h"
#include "audio/music_stream.h"
#include "audio/sound_format.h"
#include "media/csdl.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kStart = std::size_t(64) * 1024;  // bytes of the file's start checked
constexpr std::int64_t kNoLimit = std::int64_t(1) << 62;

// "cannot open NAME: REASON" on one line, control characters shown as '?'.
template <typename... Values>
bool Fail(char* error, std::size_t size, const char* name, const char* format, Values... values)
{
    return audio_fail::Line(error, size, "cannot open", name, format, values...);
}
bool Fail(char* error, std::size_t size, const char* name, const char* reason)
{
    return audio_fail::Line(error, size, "cannot open", name, "%s", reason);
}

}  // namespace

Music::Music(Music&& other) noexcept
    : music_(other.music_), decoder_(other.decoder_), seconds_(other.seconds_)
{
    std::memcpy(error_, other.error_, sizeof error_);
    other.music_ = nullptr;
    other.decoder_ = nullptr;
    other.seconds_ = -1;
}

Music& Music::operator=(Music&& other) noexcept
{
    if (this != &other) {
        Close();
        music_ = other.music_;
        decoder_ = other.decoder_;
        seconds_ = other.seconds_;
        std::memcpy(error_, other.error_, sizeof error_);
        other.music_ = nullptr;
        other.decoder_ = nullptr;
        other.seconds_ = -1;
    }
    return *this;
}

Music::~Music() { Close(); }

void Music::Close()
{
    if (music_ == nullptr) return;
    audio.Forget(music_);  // halted at once, not after a fade
    music_stream::Opened opened{music_, decoder_, seconds_};
    music_stream::Close(opened);
    music_ = nullptr;
    decoder_ = nullptr;
    seconds_ = -1;
}

bool Music::Open(const char* path)
{
    Close();
    if (path == nullptr || path[0] == '\0')
        return Fail(error_, sizeof error_, "a music", "no file name");  // Sound's words
    platform::WholeFile file;
    if (!platform::ReadWhole(path, kStart, file, true)) {
        if (file.problem == platform::ReadProblem::NoMemory)
            return Fail(error_, sizeof error_, path, "no memory to read its start");
        return audio_fail::Unread(error_, sizeof error_, "cannot open", path, file);
    }
    using sound_format::Verdict;
    const sound_format::Header header = sound_format::Inspect(file.bytes, file.size, kNoLimit);
    std::free(file.bytes);
    // Truncated only where the check stopped reading: the stream goes on.
    const bool more = std::int64_t(file.size) < file.fileSize;
    if (header.verdict != Verdict::Fine && !(header.verdict == Verdict::Truncated && more))
        return Fail(error_, sizeof error_, path, "%s (%s)", sound_format::Word(header.verdict),
                    header.detail);
    if (!audio.IsOpen())
        return Fail(error_, sizeof error_, path, "no audio device open to play with");
    music_stream::Opened opened;
    char reason[160];
    if (!music_stream::Open(path, opened, reason, sizeof reason))
        return Fail(error_, sizeof error_, path, "corrupt (%s)", reason);
    music_ = opened.music;
    decoder_ = opened.decoder;
    seconds_ = opened.seconds;
    error_[0] = '\0';
    return true;
}
