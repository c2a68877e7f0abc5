// primitives-picture OUT.png: the primitives' scene, each pixel drawn as a
// 12 x 12 square with a grid between them, for the README.
#include "tests/support/png.h"
#include "tests/support/primitives_scene.h"

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: primitives-picture OUT.png\n");
        return 2;
    }
    std::vector<Color> pixels(std::size_t(scene::kWidth) * scene::kHeight, Color(0xFF202020u));
    screen.width = scene::kWidth;
    screen.height = scene::kHeight;
    screen.pixels = pixels.data();
    scene::Draw();

    const int cell = 12;
    const int width = scene::kWidth * cell + 1, height = scene::kHeight * cell + 1;
    std::vector<std::uint32_t> rgb(std::size_t(width) * std::size_t(height), 0x3A3A3Au);
    for (int y = 0; y < scene::kHeight; ++y)
        for (int x = 0; x < scene::kWidth; ++x)
            for (int dy = 1; dy < cell; ++dy)
                for (int dx = 1; dx < cell; ++dx)
                    rgb[std::size_t(x * cell + dx) +
                        std::size_t(y * cell + dy) * std::size_t(width)] =
                        screen.GetPixel(x, y).argb & 0xFFFFFFu;
    screen.pixels = nullptr;
    return WritePng(argv[1], rgb, width, height) ? 0 : 1;
}
