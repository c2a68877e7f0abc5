#include "display/files/gif_write.h"

#include "display/files/png_file.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#ifdef _WIN32
#include <io.h>  // open, write, close, _chsize
#else
#include <unistd.h>
#endif
#include <unordered_map>

#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0  // POSIX opens every file as bytes
#endif

namespace {

// Whether `pixels` hold at most 256 colours; then `map` and `indices` are
// the exact table and each pixel's entry.
bool ExactColours(const std::vector<Color>& pixels, ColorMapObject& map,
                  std::vector<unsigned char>& indices)
{
    std::unordered_map<std::uint32_t, unsigned char> table;
    std::uint32_t last = 0;
    unsigned char lastIndex = 0;
    bool any = false;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::uint32_t rgb = pixels[i].argb & 0xFFFFFF;
        if (!any || rgb != last) {  // runs of one colour are the common case
            auto found = table.find(rgb);
            if (found == table.end()) {
                if (table.size() == 256) return false;
                const unsigned char index = (unsigned char)table.size();
                found = table.emplace(rgb, index).first;
                map.Colors[index] = {GifByteType(rgb >> 16), GifByteType(rgb >> 8),
                                     GifByteType(rgb)};
            }
            last = rgb;
            lastIndex = found->second;
            any = true;
        }
        indices[i] = lastIndex;
    }
    return true;
}

// A palette of its own for a frame of more colours: giflib's median cut
// (integer arithmetic, the same on every system), then each entry moved to
// the mean of the pixels it stands for. The cut works on 5 bits a channel;
// the means give back the low bits, so a flat colour alone in its box comes
// out exact. No dithering: the frames of a game are mostly flat colours,
// which a dither would speckle.
bool OwnPalette(const std::vector<Color>& pixels, int width, int height, ColorMapObject& map,
                std::vector<unsigned char>& indices)
{
    const std::size_t count = pixels.size();
    std::vector<GifByteType> planes(3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        planes[i] = pixels[i].Red();
        planes[count + i] = pixels[i].Green();
        planes[2 * count + i] = pixels[i].Blue();
    }
    int size = 256;
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &size, planes.data(),
                          planes.data() + count, planes.data() + 2 * count, indices.data(),
                          map.Colors) == GIF_ERROR)
        return false;
    std::uint64_t sums[256][4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t* sum = sums[indices[i]];
        sum[0] += pixels[i].Red();
        sum[1] += pixels[i].Green();
        sum[2] += pixels[i].Blue();
        ++sum[3];
    }
    for (int i = 0; i < 256; ++i) {
        const std::uint64_t* sum = sums[i];
        if (sum[3] == 0) continue;
        const std::uint64_t half = sum[3] / 2;
        map.Colors[i] = {GifByteType((sum[0] + half) / sum[3]),
                         GifByteType((sum[1] + half) / sum[3]),
                         GifByteType((sum[2] + half) / sum[3])};
    }
    return true;
}

}  // namespace

GifWriter::~GifWriter()
{
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
    if (fd >= 0) (void)close(fd);
}

bool GifWriter::Fail(const char* why, char* error, std::size_t size)
{
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
    gif = nullptr;
    if (fd >= 0) (void)close(fd);
    fd = -1;
    holding = false;
    return FileError(error, size, "cannot write the GIF", path, why);
}

int GifWriter::Output(GifFileType* file, const unsigned char* bytes, int count)
{
    static_cast<GifWriter*>(file->UserData)
        ->pending.append(reinterpret_cast<const char*>(bytes), std::size_t(count));
    return count;
}

bool GifWriter::Flush(char* error, std::size_t size)
{
    std::size_t done = 0;
    while (done < pending.size()) {
        const auto wrote = write(fd, pending.data() + done, unsigned(pending.size() - done));
        if (wrote <= 0) break;
        done += std::size_t(wrote);
    }
    if (done == pending.size()) {
        whole += std::int64_t(done);
        pending.clear();
        return true;
    }
    const int why = errno != 0 ? errno : EIO;
    // The cut frees what the broken frame took, room for the trailer.
#ifdef _WIN32
    const bool cut = _chsize(fd, long(whole)) == 0;
#else
    const bool cut = ftruncate(fd, off_t(whole)) == 0;
#endif
    if (cut && whole > 0 && lseek(fd, 0, SEEK_END) >= 0) (void)!write(fd, ";", 1);
    pending.clear();
    return Fail(std::strerror(why), error, size);
}

bool GifWriter::Open(const char* file, int w, int h, char* error, std::size_t size)
{
    (void)std::snprintf(path, sizeof path, "%s", file);
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return FileError(error, size, "cannot write the GIF", path,
                         "a GIF's sides are 1 to 65535 pixels");
    // Made here rather than by giflib, which would make it private (0600):
    // a new file gets 0666 less the umask, like the PNG files.
    fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_BINARY, 0666);
    if (fd < 0) return FileError(error, size, "cannot write the GIF", path, std::strerror(errno));
    pending.clear();
    whole = 0;
    int code = 0;
    errno = 0;
    gif = EGifOpen(this, Output, &code);
    if (gif == nullptr) return Fail(GifErrorString(code), error, size);
    width = w;
    height = h;
    held.assign(std::size_t(w) * std::size_t(h), Color());
    indices.assign(held.size(), 0);
    holding = false;
    shownCs = 0;
    EGifSetGifVersion(gif, true);
    // A loop for ever: the NETSCAPE2.0 application block.
    static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif) == GIF_ERROR)
        return Fail(errno != 0 ? std::strerror(errno) : GifErrorString(gif->Error), error, size);
    errno = 0;
    return Flush(error, size);
}

bool GifWriter::Write(std::int64_t untilMs, char* error, std::size_t size)
{
    // Delays in whole centiseconds that add up to the frames' own times;
    // the last frame's too is at least the shortest one players keep.
    const std::int64_t untilCs = (untilMs - firstMs + 5) / 10;
    std::int64_t delay = untilCs - shownCs;
    delay = delay < kShortestCs ? kShortestCs : delay > 65535 ? 65535 : delay;
    shownCs += delay;
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (map == nullptr) return Fail("out of memory", error, size);
    if (!ExactColours(held, *map, indices) && !OwnPalette(held, width, height, *map, indices)) {
        GifFreeMapObject(map);
        return Fail("out of memory", error, size);
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = int(delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    errno = 0;
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, map) != GIF_ERROR;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, &indices[std::size_t(y) * std::size_t(width)], width) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!ok)
        return Fail(errno != 0 ? std::strerror(errno) : GifErrorString(gif->Error), error, size);
    errno = 0;
    return Flush(error, size);
}

bool GifWriter::Add(const Color* pixels, std::int64_t milliseconds, char* error, std::size_t size)
{
    if (gif == nullptr) return false;
    // A frame that comes sooner than the shortest delay after the held one
    // began takes its place, which then lasts until the next: the GIF's
    // time stays within a centisecond of the frames' own.
    const bool merged = holding && (milliseconds - firstMs + 5) / 10 - shownCs < kShortestCs;
    if (holding && !merged && !Write(milliseconds, error, size)) return false;
    if (!holding) firstMs = milliseconds;
    held.assign(pixels, pixels + held.size());
    heldMs = milliseconds;
    holding = true;
    return true;
}

bool GifWriter::Close(char* error, std::size_t size, std::int64_t lastMs)
{
    if (gif == nullptr) return false;
    if (holding && !Write(heldMs + lastMs, error, size)) return false;
    holding = false;
    int code = 0;
    errno = 0;
    const bool closed = EGifCloseFile(gif, &code) != GIF_ERROR;  // the trailer, pending
    gif = nullptr;
    if (!closed) return Fail(GifErrorString(code), error, size);
    errno = 0;
    if (!Flush(error, size)) return false;
    const bool shut = close(fd) == 0;
    fd = -1;
    if (!shut) return FileError(error, size, "cannot write the GIF", path, std::strerror(errno));
    return true;
}
