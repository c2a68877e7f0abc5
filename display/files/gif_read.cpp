// DecodeGif: giflib reading from memory, record by record up to the first
// image, so that nothing after it (later frames, broken or huge) is read.
#include "display/files/image_decode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace image_decode {
namespace {

using image_format::Verdict;

// giflib's read callback: UserData is the Bytes that DecodeGif hands to DGifOpen. A count below n
// tells giflib the data has run out, and a negative n reads nothing.
int ReadBytes(GifFileType* gif, GifByteType* out, int n)
{
    return int(static_cast<Bytes*>(gif->UserData)->Take(out, n < 0 ? 0 : std::size_t(n)));
}

// The result is false in every case, so a caller can record the reason and fail in one return
// statement. A reason longer than detail is cut, still terminated.
bool Refuse(Result& result, Verdict verdict, const char* why)
{
    result.verdict = verdict;
    (void)std::snprintf(result.detail, sizeof result.detail, "%s", why);
    return false;
}

// giflib's error code as a verdict: running out of bytes is truncation.
bool Refuse(Result& result, int code)
{
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON)
        return Refuse(result, Verdict::Truncated, "the file ends inside the first frame");
    if (code == D_GIF_ERR_NOT_ENOUGH_MEM)
        return Refuse(result, Verdict::TooLarge, "no memory for giflib");
    // GifErrorString gives null for a code it does not know.
    const char* why = GifErrorString(code);
    return Refuse(result, Verdict::Corrupt, why != nullptr ? why : "giflib failed");
}

// Extensions up to the first image descriptor; the transparent index of a
// Graphic Control Extension among them, or -1.
bool SkipToImage(GifFileType* gif, int& transparent, Result& result)
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Refuse(result, gif->Error);
        if (type == IMAGE_DESC_RECORD_TYPE) return true;
        if (type != EXTENSION_RECORD_TYPE)
            return Refuse(result, Verdict::Truncated, "the file ends before a frame");
        int label = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &label, &block) == GIF_ERROR) return Refuse(result, gif->Error);
        // block[0] is the sub-block's length and its data starts at block + 1. When several
        // control extensions come before the image, the last one decoded wins, and one without the
        // transparency flag sets -1 again.
        if (label == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
            GraphicsControlBlock control{};
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        // The remaining sub-blocks have to be consumed, or the next record type would be read from
        // the middle of this extension.
        while (block != nullptr)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return Refuse(result, gif->Error);
    }
}

// The rows of the frame in the order they are stored: four passes when interlaced.
struct RowOrder {
    int height, pass, y;
    bool interlaced;
    // Gives the current row and moves on to the next. A loop, because a short frame can have
    // passes without rows: height 5 gives 0, 4, 2, 1, 3, and height 2 goes from row 0 through the
    // starts 4 and 2 to row 1.
    int Next()
    {
        static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        const int row = y;
        y += interlaced ? step[pass] : 1;
        while (interlaced && y >= height && pass < 3) y = start[++pass];
        return row;
    }
};

// The frame's indices, line by line, onto `canvas` (screen sized, word 0).
bool DrawFrame(GifFileType* gif, int transparent, Color* canvas, Result& result)
{
    const GifImageDesc& frame = gif->Image;
    // The frame's own colour table comes before the screen's shared one.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr) return Refuse(result, Verdict::Corrupt, "a frame without a colour table");
    auto* line = static_cast<GifPixelType*>(std::malloc(std::size_t(frame.Width)));
    if (line == nullptr) return Refuse(result, Verdict::TooLarge, "no memory for a line");
    RowOrder order{frame.Height, 0, 0, frame.Interlace};
    for (int i = 0; i < frame.Height; ++i) {
        const int y = frame.Top + order.Next();
        if (DGifGetLine(gif, line, frame.Width) == GIF_ERROR) {
            std::free(line);
            return Refuse(result, gif->Error);
        }
        // Skips rather than stops, since an interlaced frame can come back into view: with 8 rows
        // on a screen of 4, row 4 is skipped and row 2 follows. The line was decoded anyway, as
        // the compressed data can only be read in order.
        if (y >= result.height) continue;  // outside the logical screen
        Color* row = canvas + std::size_t(y) * std::size_t(result.width);
        for (int x = 0; x < frame.Width && frame.Left + x < result.width; ++x) {
            const int index = line[x];
            // An index is 0 to 255, so a transparent of -1 matches none. Skipped pixels keep the
            // canvas's word 0.
            if (index == transparent) continue;
            // An index past the table is drawn black, as browsers do.
            const GifColorType c =
                index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
            row[frame.Left + x] = Color(c.Red, c.Green, c.Blue);
        }
    }
    std::free(line);
    return true;
}

bool ReadFirstFrame(GifFileType* gif, std::int64_t limit, Result& result)
{
    const std::int64_t width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0)
        return Refuse(result, Verdict::Corrupt, "a logical screen of no pixels");
    // Dividing avoids overflow in width * height: with a limit of 100 and height 30 the quotient
    // is 3, so width 3 (90 pixels) passes and 4 (120) is refused.
    if (width > limit / height)
        return Refuse(result, Verdict::TooLarge, "a logical screen over the limit");
    int transparent = -1;
    if (!SkipToImage(gif, transparent, result)) return false;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Refuse(result, gif->Error);
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0)
        return Refuse(result, Verdict::Corrupt, "a frame of no pixels");
    // Set before drawing, because DrawFrame clips the frame to these sizes.
    result.width = int(width);
    result.height = int(height);
    Color* canvas = Allocate(result.width, result.height);
    if (canvas == nullptr) return Refuse(result, Verdict::TooLarge, "no memory for the pixels");
    std::fill(canvas, canvas + width * height, Color(0u));
    if (!DrawFrame(gif, transparent, canvas, result)) {
        Free(canvas);
        return false;
    }
    // Handed over only after the whole frame is drawn, so a failure leaves result.pixels as it was
    // and the caller has nothing to free.
    result.pixels = canvas;
    return true;
}

}  // namespace

bool DecodeGif(const unsigned char* data, std::size_t size, std::int64_t limit, Result& result)
{
    Bytes source{data, size, 0};
    int code = 0;
    // DGifOpen already reads the header and screen descriptor through ReadBytes, so a file cut
    // there fails here, with its reason in code. source must outlive gif, which keeps a pointer to
    // it.
    GifFileType* gif = DGifOpen(&source, ReadBytes, &code);
    if (gif == nullptr) return Refuse(result, code);
    const bool read = ReadFirstFrame(gif, limit, result);
    (void)DGifCloseFile(gif, &code);
    return read;
}

}  // namespace image_decode
