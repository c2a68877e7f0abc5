// Screen::SavePng: what the window shows (the buffer, opaque) through the
// toolkit's PNG file writer, which checks each step, so that a full disk or
// a missing folder is reported and never replaces a good file with a broken
// one.
#include "display/screen.h"

#include "display/files/png_file.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <new>

bool Screen::SavePng(const char* path)
{
    // No gap between rows. A row too long for an int pitch is no buffer the
    // media library could have made; the writer refuses a pitch of 0.
    const long long pitch = (long long)width * (long long)sizeof(Color);
    const int rowBytes = pitch > INT_MAX ? 0 : int(pitch);
    if (path == nullptr || path[0] == '\0' || pixels == nullptr || rowBytes == 0 || height <= 0)
        return WritePngFile(pixels, width, height, rowBytes, path, saveError, sizeof saveError);
    // The window shows every pixel opaque, whatever its alpha: so does the
    // file, from a copy with alpha 255 (the buffer is the program's own).
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::unique_ptr<Color[]> shown(new (std::nothrow) Color[count]);
    if (shown == nullptr)
        return FileError(saveError, sizeof saveError, "cannot save", path, "out of memory");
    for (std::size_t i = 0; i < count; ++i) shown[i] = Color(pixels[i].argb | 0xFF000000u);
    return WritePngFile(shown.get(), width, height, rowBytes, path, saveError, sizeof saveError);
}
