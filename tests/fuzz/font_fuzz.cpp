// libFuzzer target for Font::LoadFromMemory and text drawn in what loads:
// any bytes as a font file at 13 pixels (or 7, a bitmap font's other usual
// size), then a text with the input's first bytes in both modes at a few positions and scales
// on a 48 x 32 canvas inside a guard band. A refused file gives one line
// and leaves the font as it was (empty); a loaded one draws only on the canvas.
#include "display/font.h"
#include "display/text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Color kUntouched(0x5A5A5A5Au);
constexpr int kWidth = 48, kHeight = 32, kGuard = 8;

void Draw(const Font& font, const std::string& text, int x, int y, int scale, bool smooth,
          DrawMode mode)
{
    const int stride = kWidth + 2 * kGuard;
    std::vector<Color> pixels(std::size_t(stride) * (kHeight + 2 * kGuard), kUntouched);
    const Canvas canvas{pixels.data() + kGuard * stride + kGuard, kWidth, kHeight, stride, mode};
    TextOptions options;
    options.font = &font;
    options.smooth = smooth;
    options.scale = scale;
    options.fillBackground = scale > 1;
    options.align = scale > 2 ? TextAlign::Center : TextAlign::Left;
    (void)DrawText(canvas, x, y, text, Color(0xC0FFFFFFu), options);
    (void)TextSize(text, options);
    for (int r = 0; r < kHeight + 2 * kGuard; ++r)
        for (int c = 0; c < stride; ++c) {
            const bool inside =
                r >= kGuard && r < kGuard + kHeight && c >= kGuard && c < kGuard + kWidth;
            if (!inside && pixels[std::size_t(r) * stride + c] != kUntouched) std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Font font;
    font.SetLoadLimit(std::int64_t(1) << 20);
    int pixelSize = 0;
    for (int tried : {13, 7}) {
        if (font.LoadFromMemory(data, size, tried)) {
            pixelSize = tried;
            break;
        }
        if (font.Error()[0] == '\0' || std::strchr(font.Error(), '\n') != nullptr) std::abort();
        if (!font.Empty()) std::abort();
    }
    if (pixelSize == 0) return 0;
    if (font.Empty() || font.PixelSize() != pixelSize || font.Descent() > 0) std::abort();
    std::string text = "Ag\tW\xC3\xA9\nTo\xFF";
    text.append(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 12));
    for (bool smooth : {true, false}) {
        Draw(font, text, 2, 1, 1, smooth, DrawMode::Copy);
        Draw(font, text, -5, -7, 2, smooth, DrawMode::Add);
        Draw(font, text, 40, 20, 3, smooth, DrawMode::Blend);
    }
    return 0;
}
