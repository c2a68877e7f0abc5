#include "display/files/png_file.h"

#include "media/csdl.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes all of data to fd; false with errno set otherwise.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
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

// A new file beside `path` with a name no one else holds: O_EXCL under a
// random suffix, so nothing is overwritten and no lock is needed. Mode 0666,
// from which the kernel takes the umask away, as for any new file.
int CreateBeside(const char* path, std::string& name)
{
    static std::uint64_t state = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state += std::uint64_t(now.tv_nsec) ^ std::uint64_t(now.tv_sec) << 30 ^
             std::uint64_t(getpid()) << 44 ^ 0x9E3779B97F4A7C15u;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // splitmix64: a different suffix each attempt, each call, each process.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        name = std::string(path) + ".tmp-";
        for (int i = 0; i < 8; ++i, z /= 36) name += letters[z % 36];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is EEXIST
}

// The folder that holds `path`: flushed after the rename, so that a crash
// cannot bring back the old entry. File systems that cannot flush a folder
// (EINVAL) have nothing to flush.
bool FlushFolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const std::string folder = slash == nullptr ? "."
                               : slash == path  ? "/"
                                                : std::string(path, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    close(fd);
    errno = error;
    return flushed;
}

// Where the bytes go: `path`, or for a symbolic link the file it leads to,
// so that the link stays a link. A picture is renamed into place, so
// anything at the target that is not a regular file (a folder, a fifo, a
// device such as /dev/full) would be replaced: false, with errno saying why.
// A file the user may not write is refused as `cp` and a shell redirect
// refuse it (the rename would replace it all the same); `existing` is then
// what is there, for the new file to keep its mode and owner.
bool Destination(const char* path, std::string& target, struct stat& existing, bool& exists)
{
    target = path;
    exists = false;
    struct stat entry {};
    if (lstat(path, &entry) != 0) return true;  // nothing there yet
    if (S_ISLNK(entry.st_mode)) {
        char* resolved = realpath(path, nullptr);
        if (resolved == nullptr) return false;  // a dangling link: ENOENT
        target = resolved;
        std::free(resolved);
        if (stat(target.c_str(), &entry) != 0) return false;
    }
    if (!S_ISREG(entry.st_mode)) {
        errno = S_ISDIR(entry.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    // By the effective ids, which open() would use.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    existing = entry;
    exists = true;
    return true;
}

// The new file takes the replaced one's owner where the user may give it
// (root, or a group of one's own) and then its permission bits, which a
// change of owner could clear.
bool KeepMode(int fd, const struct stat& existing)
{
    // Refused for most users: the new file is then theirs, nothing to report.
    if (fchown(fd, existing.st_uid, existing.st_gid) != 0) errno = 0;
    return fchmod(fd, existing.st_mode & 07777) == 0;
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

    std::string target;
    struct stat existing {};
    bool exists = false;
    if (!Destination(path, target, existing, exists))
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
    const bool written = (!exists || KeepMode(fd, existing)) &&
                         WriteAll(fd, static_cast<const unsigned char*>(png), size) &&
                         fsync(fd) == 0;
    const int writeError = errno;
    sdl.Free(png);
    // Closed once, whatever happened: a failed close may still free the fd.
    const bool closed = close(fd) == 0;
    const int closeError = errno;
    if (!written || !closed || rename(name.c_str(), target.c_str()) != 0) {
        const int why = !written ? writeError : !closed ? closeError : errno;
        unlink(name.c_str());
        return FileError(error, errorSize, "cannot write", path, std::strerror(why));
    }
    if (!FlushFolderOf(target.c_str()))
        return FileError(error, errorSize, "cannot flush the folder of", path,
                         std::strerror(errno));
    return true;
}
