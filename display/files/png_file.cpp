#include "display/files/png_file.h"

#include "media/csdl.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writes all of data to fd; false with errno set otherwise.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const long long n = platform::Write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A new file beside `path` with a name no one else holds: created
// exclusively under a random suffix, so nothing is overwritten and no lock
// is needed.
int CreateBeside(const char* path, std::string& name)
{
    static std::uint64_t state = 0;
    state += platform::Entropy() ^ 0x9E3779B97F4A7C15u;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // splitmix64: a different suffix each attempt, each call, each process.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        name = std::string(path) + ".tmp-";
        for (int i = 0; i < 8; ++i, z /= 36) name += letters[z % 36];
        const int fd = platform::CreateNew(name);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

}  // namespace

bool FileError(char* error, std::size_t size, const char* what, const char* path, const char* why)
{
    if (error == nullptr || size == 0) return false;
    const std::size_t fixed = std::strlen(what) + 1 + 2 + std::strlen(why);
    const std::size_t length = std::strlen(path);
    std::string shown = path;
    if (fixed + length + 1 > size) {
        const std::size_t room = size > fixed + 1 + 3 ? size - fixed - 1 - 3 : 0;
        std::size_t head = room / 2, tail = room - head;
        auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
        while (head > 0 && continuation(path[head])) --head;
        while (tail > 0 && continuation(path[length - tail])) --tail;
        shown = std::string(path, head) + "..." + std::string(path + length - tail, tail);
    }
    (void)std::snprintf(error, size, "%s %s: %s", what, shown.c_str(), why);
    for (char* c = error; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    return false;
}

bool WritePngFile(const void* pixels, int width, int height, int pitchBytes, const char* path,
                  char* error, std::size_t errorSize)
{
    if (error != nullptr && errorSize > 0) error[0] = '\0';
    if (path == nullptr || path[0] == '\0')
        return FileError(error, errorSize, "cannot save", "a picture", "no file name");
    if (pixels == nullptr || width <= 0 || height <= 0 || pitchBytes < 4LL * width)
        return FileError(error, errorSize, "cannot save", path, "no pixel buffer");

    // Where the bytes go (a link stays a link); what is there must be a
    // regular file the user may write, and its mode and owner are kept.
    std::string target;
    platform::Kept existing;
    bool exists = false;
    if (!platform::Destination(path, target, existing, exists))
        return FileError(error, errorSize, "cannot write", path,
                         errno == EEXIST ? "not a regular file" : std::strerror(errno));

    void* png = nullptr;
    std::size_t size = 0;
    if (sdl.EncodePNG(pixels, width, height, pitchBytes, &png, &size) != 0)
        return FileError(error, errorSize, "cannot encode", path, sdl.GetError());

    // Beside the target, so that the rename stays on one file system.
    std::string name;
    const int fd = CreateBeside(target.c_str(), name);
    if (fd < 0) {
        const int why = errno;
        sdl.Free(png);
        if (!exists) return FileError(error, errorSize, "cannot write", path, std::strerror(why));
        // The file is there: its own errno would mislead (a pseudo-file of
        // /proc says "No such file or directory" for its folder's refusal).
        char reason[160];
        (void)std::snprintf(reason, sizeof reason, "cannot make a new file beside it (%s)",
                            std::strerror(why));
        return FileError(error, errorSize, "cannot write", path, reason);
    }
    const bool written = (!exists || platform::Keep(fd, existing)) &&
                         WriteAll(fd, static_cast<const unsigned char*>(png), size) &&
                         platform::Flush(fd);
    const int writeError = errno;
    sdl.Free(png);
    // Closed once, whatever happened: a failed close may still free the fd.
    const bool closed = platform::Close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed || !platform::Replace(name, target)) {
        const int why = !written ? writeError : !closed ? closeError : errno;
        platform::Remove(name);
        return FileError(error, errorSize, "cannot write", path, std::strerror(why));
    }
    if (!platform::FlushFolderOf(target))
        return FileError(error, errorSize, "cannot flush the folder of", path,
                         std::strerror(errno));
    return true;
}
