// rotated-picture OUT.png: one sprite turned and scaled by BlitRotated, at
// several angles and scales, nearest sampling in the top row and smooth in
// the bottom one, blended over a dark chequer, for the README.
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/text.h"
#include "tests/support/png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A small ship: a translucent glow, a hull with a lit edge, a window and a
// flame, all on transparent pixels, so that every edge shows.
Image Ship()
{
    Image ship(24, 24);
    const Canvas c = ship.Canvas();
    FillCircle(c, 12, 12, 11, Color(80, 160, 255, 50));
    FillTriangle(c, 12, 1, 3, 20, 21, 20, Color(210, 215, 230));
    FillTriangle(c, 12, 1, 3, 20, 8, 20, Color(255, 255, 255));
    FillCircle(c, 12, 11, 3, Color(40, 140, 255));
    FillTriangle(c, 8, 20, 16, 20, 12, 24, Color(255, 150, 40, 200));
    return ship;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rotated-picture OUT.png\n");
        return 2;
    }
    struct Turn {
        double degrees, scale;
    };
    const Turn turns[] = {{0, 2}, {30, 2}, {45, 2.5}, {90, 1.5}, {150, 2.4}, {-100, 1.7}, {200, 1}};
    constexpr int kPitch = 96, kTop = 20, kWidth = 7 * kPitch, kHeight = 2 * (kPitch + kTop);
    Image picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; y += 12)
        for (int x = 0; x < kWidth; x += 12)
            FillRect(picture.Canvas(), x, y, x + 12, y + 12,
                     (x + y) / 12 % 2 != 0 ? Color(34, 38, 48) : Color(26, 29, 36));
    const Color label(200, 205, 215);
    DrawText(picture.Canvas(), 6, 5, "nearest", label);
    DrawText(picture.Canvas(), 6, kTop + kPitch + 5, "smooth", label);
    const Image ship = Ship();
    for (int row = 0; row < 2; ++row) {
        BlitOptions options;
        options.smooth = row == 1;
        for (int i = 0; i < 7; ++i) {
            const int x = i * kPitch + kPitch / 2,
                      y = kTop + row * (kPitch + kTop) + kPitch / 2 - 6;
            BlitRotated(picture.Canvas().With(DrawMode::Blend), x, y, ship.Canvas(),
                        turns[i].degrees, turns[i].scale, options);
            char text[32];
            std::snprintf(text, sizeof text, "%g° x%g", turns[i].degrees, turns[i].scale);
            DrawText(picture.Canvas(), i * kPitch + 6, y + kPitch / 2 - 8, text, label);
        }
    }
    std::vector<std::uint32_t> rgb(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = picture.Pixels()[i].argb & 0xFFFFFFu;
    return WritePng(argv[1], rgb, kWidth, kHeight) ? 0 : 1;
}
