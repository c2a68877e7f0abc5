/*
 * Stands between the callers of four file calls and the real ones. While `armed` is false a call
 * goes straight through; while it is true the wrapper appends to `log` and follows `plan`, all
 * three shared globals defined here. An injected error sets errno after its log entry, since the
 * allocation there could change it.
 */
#include "tests/support/file_faults.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The names --wrap gives the real calls and expects of the wrappers.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
ssize_t __real_write(int fd, const void* data, std::size_t size);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);
ssize_t __wrap_write(int fd, const void* data, std::size_t size);
int __wrap_fsync(int fd);
int __wrap_close(int fd);
int __wrap_rename(const char* from, const char* to);
}

namespace faults {
Plan plan;
bool armed = false;
std::vector<std::string> log;
}  // namespace faults

using faults::armed;
using faults::log;
using faults::plan;

ssize_t __wrap_write(int fd, const void* data, std::size_t size)
{
    if (!armed) return __real_write(fd, data, size);
    // Interruptions come before a lasting error: with 2 of them and a writeError, calls 1 and 2
    // give EINTR and call 3 the error.
    if (plan.interruptedWrites > 0) {
        --plan.interruptedWrites;
        log.push_back("write interrupted");
        errno = EINTR;
        return -1;
    }
    if (plan.writeError != 0) {
        log.push_back("write failed");
        errno = plan.writeError;
        return -1;
    }
    // With a chunk of 100, a caller looping over 250 bytes logs 100, 100 and 50.
    if (plan.writeChunk != 0) size = std::min(size, plan.writeChunk);
    const ssize_t n = __real_write(fd, data, size);
    log.push_back("write " + std::to_string(n));
    return n;
}

int __wrap_fsync(int fd)
{
    if (!armed) return __real_fsync(fd);
    struct stat about {};
    // A descriptor that fstat cannot describe counts as a file.
    const bool folder = fstat(fd, &about) == 0 && S_ISDIR(about.st_mode);
    log.push_back(folder ? "fsync folder " + std::to_string(about.st_ino) : "fsync file");
    const int error = folder ? plan.fsyncFolderError : plan.fsyncFileError;
    if (error != 0) {
        errno = error;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_close(int fd)
{
    if (!armed) return __real_close(fd);
    log.push_back("close");
    // The real close comes first, so an injected failure leaks no descriptor.
    const int result = __real_close(fd);
    if (plan.closeError != 0) {
        errno = plan.closeError;
        return -1;
    }
    return result;
}

int __wrap_rename(const char* from, const char* to)
{
    if (armed) log.push_back("rename");
    return __real_rename(from, to);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
