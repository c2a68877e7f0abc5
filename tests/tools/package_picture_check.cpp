// package-picture-check FILE.png: the consumer's picture, drawn here with the
// same calls, must be exactly what the file holds: every pixel as the window
// shows it, opaque.
#include "../package/consumer/picture.h"
#include "tests/support/png.h"

#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: package-picture-check FILE.png\n");
        return 2;
    }
    std::vector<Color> pixels(std::size_t(40) * 24);
    screen.width = 40;
    screen.height = 24;
    screen.pixels = pixels.data();
    DrawConsumerPicture();
    std::vector<std::uint32_t> saved;
    int w = 0, h = 0;
    if (!ReadPng(argv[1], saved, w, h) || w != 40 || h != 24) {
        std::fprintf(stderr, "package-picture-check: cannot read a 40 x 24 picture from %s\n",
                     argv[1]);
        return 1;
    }
    for (int i = 0; i < 40 * 24; ++i) {
        const std::uint32_t shown = pixels[std::size_t(i)].argb | 0xFF000000u;
        if (saved[std::size_t(i)] != shown) {
            std::fprintf(stderr, "package-picture-check: pixel %d,%d is %08x, shown %08x\n", i % 40,
                         i / 40, saved[std::size_t(i)], shown);
            return 1;
        }
    }
    screen.pixels = nullptr;
    return 0;
}
