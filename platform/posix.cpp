// The platform calls on POSIX systems (Linux, the BSDs, macOS, emscripten).
#include "platform/files.h"
#include "platform/program_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Non-blocking, so that a FIFO or a device is refused by the caller's
// regular-file check instead of waiting in open() for a writer; a regular
// file ignores the flag.
int OpenToRead(const char* path) { return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

bool Facts(int fd, FileFacts& facts)
{
    struct stat about {};
    if (fstat(fd, &about) != 0) return false;
    facts.regular = S_ISREG(about.st_mode);
    facts.folder = S_ISDIR(about.st_mode);
    facts.size = std::int64_t(about.st_size);
    return true;
}

long long Read(int fd, void* data, std::size_t size) { return read(fd, data, size); }
long long Seek(int fd, long long offset, int whence) { return lseek(fd, off_t(offset), whence); }
int Close(int fd) { return close(fd); }

int OpenToWrite(const char* path)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

std::string ProgramName()
{
#if defined(__GLIBC__)
    return program_invocation_short_name;
#elif defined(__EMSCRIPTEN__)
    // emscripten's C library sets it from the runtime's program name: the
    // .js file under node, what the page says in a page (web/pre.js).
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
#else
    return std::string();
#endif
}

namespace {

// The current folder with a '/' at its end; "" when it cannot be read.
std::string CurrentFolder()
{
    std::vector<char> path(4096);
    if (getcwd(path.data(), path.size()) == nullptr) return std::string();
    std::string folder = path.data();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Read as the program starts: where a page's files were put before main,
// and the fallback where the executable's own path is not known.
const std::string startFolder = CurrentFolder();

std::string ExecutableFolder()
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length > 0 && std::size_t(length) < path.size()) {
        const std::string file(path.data(), std::size_t(length));
        const std::size_t slash = file.rfind('/');
        if (slash != std::string::npos) return file.substr(0, slash + 1);
    }
#endif
    return startFolder;
}

}  // namespace

const std::string& ProgramFolder()
{
    static const std::string folder = ExecutableFolder();
    return folder;
}

bool Destination(const char* path, std::string& target, Kept& kept, bool& exists)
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
    // A picture is renamed into place, so anything at the target that is
    // not a regular file (a folder, a fifo, a device such as /dev/full)
    // would be replaced.
    if (!S_ISREG(entry.st_mode)) {
        errno = S_ISDIR(entry.st_mode) ? EISDIR : EEXIST;
        return false;
    }
    // Refused as `cp` and a shell redirect refuse it, by the effective ids,
    // which open() would use (the rename would replace it all the same).
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
    kept.mode = unsigned(entry.st_mode & 07777);
    kept.owner = (long long)entry.st_uid;
    kept.group = (long long)entry.st_gid;
    exists = true;
    return true;
}

std::uint64_t Entropy()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::uint64_t(now.tv_nsec) ^ std::uint64_t(now.tv_sec) << 30 ^
           std::uint64_t(getpid()) << 44;
}

// Mode 0666, from which the kernel takes the umask away, as for any new file.
int CreateNew(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// The replaced file's owner where the user may give it (root, or a group of
// one's own), then its permission bits, which a change of owner could clear.
bool Keep(int fd, const Kept& kept)
{
    // Refused for most users: the new file is then theirs, nothing to report.
    if (fchown(fd, uid_t(kept.owner), gid_t(kept.group)) != 0) errno = 0;
    return fchmod(fd, mode_t(kept.mode)) == 0;
}

long long Write(int fd, const void* data, std::size_t size) { return write(fd, data, size); }
bool Flush(int fd) { return fsync(fd) == 0; }
bool Replace(const std::string& from, const std::string& to)
{
    return rename(from.c_str(), to.c_str()) == 0;
}
bool Remove(const std::string& path) { return unlink(path.c_str()) == 0; }

// File systems that cannot flush a folder (EINVAL) have nothing to flush.
bool FlushFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    close(fd);
    errno = error;
    return flushed;
}

namespace {

// The size Linux lists for the first processor's cache at `wanted` (0: the
// highest level), e.g. "32768K", or 0. It is what the processor reports for
// the cache this core has or shares; glibc's sysconf may instead tell the
// whole host's in a virtual machine (512 MiB for a 32 MiB one here).
std::ptrdiff_t SysfsCache(int wanted)
{
    int best = 0;
    std::ptrdiff_t size = 0;
    for (int index = 0; index < 8; ++index) {
        const std::string folder =
            "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream levelFile(folder + "level"), sizeFile(folder + "size");
        int level = 0;
        long long amount = 0;
        char unit = 0;
        if (!(levelFile >> level) || !(sizeFile >> amount) || amount <= 0) continue;
        if (wanted != 0 && level != wanted) continue;
        sizeFile >> unit;
        const long long scale = unit == 'K' ? 1024 : unit == 'M' ? 1 << 20 : 1;
        if (level > best && amount < (1LL << 40) / scale) {
            best = level;
            size = std::ptrdiff_t(amount * scale);
        }
    }
    return size;
}

}  // namespace

const char* GraphicsAdapter() { return nullptr; }  // no Direct3D

std::ptrdiff_t CacheBytes(int level)
{
    const std::ptrdiff_t listed = SysfsCache(level);
    if (listed > 0 || level != 0) return listed;
#ifdef _SC_LEVEL3_CACHE_SIZE  // glibc
    const long size = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (size > 0) return std::ptrdiff_t(size);
#endif
    return 0;
}

}  // namespace platform
