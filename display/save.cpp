// WritePngFile: the pixels encoded as a PNG in memory by the media library,
// then written beside the target, flushed, and renamed over it. Each step is
// checked, so a full disk or a missing folder is reported and never replaces
// a good file with a broken one.
#include "display/png_file.h"
#include "display/screen.h"

#include "media/csdl.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

}  // namespace

bool WritePngFile(const Color* pixels, int width, int height, int pitch, const char* path,
                  char* error, std::size_t errorSize)
{
    // One line: "cannot write PATH: REASON".
    auto fail = [error, errorSize](const char* what, const char* where, const char* why) {
        // Cut to the field's size when long: the reason still starts the line.
        (void)std::snprintf(error, errorSize, "%s %s: %s", what, where, why);
        return false;
    };
    if (errorSize > 0) error[0] = '\0';
    void* png = nullptr;
    std::size_t size = 0;
    if (sdl.EncodePNG(pixels, width, height, pitch, &png, &size) != 0)
        return fail("cannot encode", path, sdl.GetError());

    // Beside the target, so that the rename stays on one file system.
    const std::string temporary = std::string(path) + ".XXXXXX";
    std::string name = temporary;
    const int fd = mkstemp(&name[0]);
    if (fd < 0) {
        const int code = errno;
        sdl.Free(png);
        return fail("cannot write", path, std::strerror(code));
    }
    const bool written =
        WriteAll(fd, static_cast<const unsigned char*>(png), size) && fsync(fd) == 0;
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    const int closeError = errno;
    sdl.Free(png);
    // mkstemp makes the file private; a picture is as readable as any new file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(name.c_str(), 0666 & ~mask);
    if (!written || !closed || std::rename(name.c_str(), path) != 0) {
        const int code = !written ? writeError : !closed ? closeError : errno;
        unlink(name.c_str());
        return fail("cannot write", path, std::strerror(code));
    }
    return true;
}

bool Screen::SavePng(const char* path)
{
    saveError[0] = '\0';
    if (path == nullptr || path[0] == '\0') {
        (void)std::snprintf(saveError, sizeof saveError, "cannot save a picture: no file name");
        return false;
    }
    if (pixels == nullptr || width <= 0 || height <= 0) {
        (void)std::snprintf(saveError, sizeof saveError, "cannot save %s: no pixel buffer", path);
        return false;
    }
    return WritePngFile(pixels, width, height, width * int(sizeof(Color)), path, saveError,
                        sizeof saveError);
}
