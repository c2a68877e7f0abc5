// libFuzzer target for text: random bytes as text at any position, scale,
// alignment and draw mode, on a canvas of up to 40 x 40 inside a guard band. The band
// must stay as it was, nothing may be drawn outside the box TextSize gives,
// the point returned must not depend on the canvas, and the canvas must
// show what a larger canvas shows of the same text.
#include "display/text.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr Color kUntouched(0x5A5A5A5Au);
constexpr int kGuard = 8;
constexpr int kMargin = 16;  // the larger canvas's extra on every side

struct Buffer {
    int width, height, guard;
    std::vector<Color> pixels;
    Buffer(int w, int h, int g)
        : width(w), height(h), guard(g), pixels(std::size_t(w + 2 * g) * (h + 2 * g), kUntouched)
    {
    }
    int Stride() const { return width + 2 * guard; }
    Canvas View(DrawMode mode)
    {
        return Canvas{pixels.data() + guard * Stride() + guard, width, height, Stride(), mode};
    }
    Color At(int x, int y) const { return pixels[std::size_t(y + guard) * Stride() + x + guard]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHeader = 4 + 4 + 4 + 4 + 4 + 3;
    if (size < kHeader) return 0;
    std::int32_t x, y, scale;
    std::uint32_t ink, paper;
    std::memcpy(&x, data, 4);
    std::memcpy(&y, data + 4, 4);
    std::memcpy(&scale, data + 8, 4);
    std::memcpy(&ink, data + 12, 4);
    std::memcpy(&paper, data + 16, 4);
    const int width = 1 + data[20] % 40, height = 1 + data[21] % 40;
    const std::uint8_t flags = data[22];
    const std::string_view text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
    // Mostly small scales and positions near the canvas, so that text shows.
    if ((flags & 0x10) == 0) scale = 1 + int(std::uint32_t(scale) % 4);
    if ((flags & 0x20) == 0) {
        x = int(std::uint32_t(x) % 200) - 100;
        y = int(std::uint32_t(y) % 200) - 100;
    }
    const DrawMode mode = DrawMode(flags & 3);
    TextOptions options;
    options.scale = scale;
    options.fillBackground = (flags & 4) != 0;
    options.background = Color(paper);
    options.align = TextAlign(flags >> 6 == 3 ? 0 : flags >> 6);  // Left, Center, Right

    Buffer small(width, height, kGuard);
    const Point end = DrawText(small.View(mode), x, y, text, Color(ink), options);
    for (int py = -kGuard; py < height + kGuard; ++py)
        for (int px = -kGuard; px < width + kGuard; ++px)
            if ((px < 0 || py < 0 || px >= width || py >= height) && small.At(px, py) != kUntouched)
                std::abort();

    const Point measured = DrawText(Canvas{}, x, y, text, Color(ink), options);
    if (measured.x != end.x || measured.y != end.y) std::abort();

    // Nothing outside the box from (x, y); a side saturated at INT_MAX
    // stands for one that may be longer.
    const Size box = TextSize(text, options);
    const std::int64_t right = box.width == INT_MAX ? INT64_MAX : std::int64_t(x) + box.width;
    const std::int64_t bottom = box.height == INT_MAX ? INT64_MAX : std::int64_t(y) + box.height;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            if (small.At(px, py) != kUntouched && (px < x || py < y || px >= right || py >= bottom))
                std::abort();

    // The same text in a canvas larger on every side, where that fits an int.
    if (x <= INT_MAX - kMargin && y <= INT_MAX - kMargin) {
        Buffer big(width + 2 * kMargin, height + 2 * kMargin, 0);
        DrawText(big.View(mode), x + kMargin, y + kMargin, text, Color(ink), options);
        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (small.At(px, py) != big.At(px + kMargin, py + kMargin)) std::abort();
    }
    return 0;
}
