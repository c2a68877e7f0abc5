// Music::Open: the file's start is read and its header checked as a
// Sound's is (the rest is not read here: a header whose data goes on past
// what was read is taken as it is, and a file that ends early plays what it
// has); then the mixer opens it to stream from.
#include "audio/music.h"

#include "audio/audio.h"
#include "audio/sound_format.h"
#include "media/csdl.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kStart = std::size_t(64) * 1024;  // bytes of the file's start checked
constexpr std::int64_t kNoLimit = std::int64_t(1) << 62;

// "cannot open NAME: REASON" on one line, control characters shown as '?'.
template <typename... Values>
bool Fail(char* error, std::size_t size, const char* name, const char* format, Values... values)
{
    char reason[192];
    (void)std::snprintf(reason, sizeof reason, format, values...);
    (void)std::snprintf(error, size, "cannot open %s: %s", name, reason);
    for (char* c = error; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    return false;
}
bool Fail(char* error, std::size_t size, const char* name, const char* reason)
{
    return Fail(error, size, name, "%s", reason);
}

}  // namespace

Music::Music(Music&& other) noexcept : music_(other.music_), seconds_(other.seconds_)
{
    std::memcpy(error_, other.error_, sizeof error_);
    other.music_ = nullptr;
    other.seconds_ = -1;
}

Music& Music::operator=(Music&& other) noexcept
{
    if (this != &other) {
        Close();
        music_ = other.music_;
        seconds_ = other.seconds_;
        std::memcpy(error_, other.error_, sizeof error_);
        other.music_ = nullptr;
        other.seconds_ = -1;
    }
    return *this;
}

Music::~Music() { Close(); }

void Music::Close()
{
    if (music_ == nullptr) return;
    audio.Forget(music_);  // halted at once, not after a fade
    sdl.FreeMusic(music_);
    music_ = nullptr;
    seconds_ = -1;
}

bool Music::Open(const char* path)
{
    Close();
    if (path == nullptr || path[0] == '\0')
        return Fail(error_, sizeof error_, "a music", "no file name");  // Sound's words
    const int fd = platform::OpenToRead(path);  // never waits for a FIFO's writer
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT) return Fail(error_, sizeof error_, path, "missing (no such file)");
        if (code == EISDIR) return Fail(error_, sizeof error_, path, "not a sound (a folder)");
        return Fail(error_, sizeof error_, path, "%s", std::strerror(code));
    }
    platform::FileFacts about;
    if (!platform::Facts(fd, about) || !about.regular) {
        const bool folder = about.folder;
        platform::Close(fd);
        return Fail(error_, sizeof error_, path,
                    folder ? "not a sound (a folder)" : "not a sound (not a regular file)");
    }
    static unsigned char start[kStart];  // one Open at a time, as the mixer's calls are
    std::size_t got = 0;
    while (got < kStart) {
        const long long n = platform::Read(fd, start + got, kStart - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    platform::Close(fd);
    using sound_format::Verdict;
    const sound_format::Header header = sound_format::Inspect(start, got, kNoLimit);
    // Truncated only where the check stopped reading: the stream goes on.
    const bool more = std::int64_t(got) < about.size;
    if (header.verdict != Verdict::Fine && !(header.verdict == Verdict::Truncated && more))
        return Fail(error_, sizeof error_, path, "%s (%s)", sound_format::Word(header.verdict),
                    header.detail);
    if (!audio.IsOpen())
        return Fail(error_, sizeof error_, path, "no audio device open to play with");
    _Mix_Music* music = sdl.LoadMUS(path);
    if (music == nullptr) return Fail(error_, sizeof error_, path, "corrupt (%s)", sdl.GetError());
    music_ = music;
    const double seconds = sdl.MusicDuration(music);
    seconds_ = seconds > 0 ? seconds : -1;
    error_[0] = '\0';
    return true;
}
