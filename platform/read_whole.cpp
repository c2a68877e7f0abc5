// platform::ReadWhole: the same on every system, over the calls beside it.
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

bool ReadWhole(const char* path, std::int64_t limit, WholeFile& file, bool startOnly)
{
    file = WholeFile{};
    const int fd = OpenToRead(path);
    if (fd < 0) {
        file.code = errno;
        file.problem = file.code == ENOENT   ? ReadProblem::Missing
                       : file.code == EISDIR ? ReadProblem::Folder
                                             : ReadProblem::Failed;
        return false;
    }
    FileFacts about;
    if (!Facts(fd, about) || !about.regular) {
        file.problem = about.folder ? ReadProblem::Folder : ReadProblem::NotRegular;
        (void)Close(fd);
        return false;
    }
    file.fileSize = about.size;
    if (limit < 0) limit = 0;
    if (about.size > limit && !startOnly) {
        file.problem = ReadProblem::TooLarge;
        (void)Close(fd);
        return false;
    }
    const std::size_t size = std::size_t(about.size < limit ? about.size : limit);
    auto* bytes = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (bytes == nullptr) {
        file.problem = ReadProblem::NoMemory;
        (void)Close(fd);
        return false;
    }
    std::size_t got = 0;
    errno = 0;
    while (got < size) {
        const long long n = Read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    const int code = got < size ? errno : 0;
    (void)Close(fd);
    if (got < size) {
        std::free(bytes);
        file.problem = ReadProblem::Short;
        file.code = code;
        return false;
    }
    file.bytes = bytes;
    file.size = size;
    return true;
}

}  // namespace platform
