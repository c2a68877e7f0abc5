// ReadWhole: the steps Image::Load and Font::Load take before they look at a
// byte, on top of either system's calls.
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

// Opens the file, checks its kind and size through the open descriptor, then allocates and reads;
// each return after a successful open closes it first, and only kRead hands over bytes.
WholeFile ReadWhole(const char* path, std::int64_t limit)
{
    WholeFile whole;
    const int fd = OpenToRead(path);
    if (fd < 0) {
        whole.code = errno;
        whole.outcome = whole.code == EISDIR ? WholeFile::kFolder : WholeFile::kCannotOpen;
        return whole;
    }
    FileFacts about;
    // When Facts fails, `about` keeps its defaults, so the outcome is kNotRegular.
    if (!Facts(fd, about) || !about.regular) {
        Close(fd);
        whole.outcome = about.folder ? WholeFile::kFolder : WholeFile::kNotRegular;
        return whole;
    }
    whole.fileSize = about.size;
    if (about.size > limit) {
        Close(fd);
        whole.outcome = WholeFile::kTooLarge;
        return whole;
    }
    whole.size = std::size_t(about.size);
    // malloc(0) may return null, which would pass for kNoMemory.
    whole.bytes = static_cast<unsigned char*>(std::malloc(whole.size == 0 ? 1 : whole.size));
    if (whole.bytes == nullptr) {
        Close(fd);
        whole.outcome = WholeFile::kNoMemory;
        return whole;
    }
    std::size_t done = 0;
    // A read that meets the end early sets no errno, so kShort then carries 0, not a stale error.
    errno = 0;
    // One Read may return less than asked: Windows' stops at 1 GiB, so 2.5 GiB takes at least
    // three.
    while (done < whole.size) {
        const long long n = Read(fd, whole.bytes + done, whole.size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    // Saved before Close and free can change it.
    whole.code = errno;
    Close(fd);
    if (done < whole.size) {
        std::free(whole.bytes);
        whole.bytes = nullptr;
        whole.outcome = WholeFile::kShort;
        return whole;
    }
    whole.code = 0;
    whole.outcome = WholeFile::kRead;
    return whole;
}

}  // namespace platform
