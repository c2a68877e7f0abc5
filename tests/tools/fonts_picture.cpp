// fonts-picture OUT.png: the fonts scene (tests/support/fonts_scene.h), for
// the README.
#include "tests/support/fonts_scene.h"
#include "tests/support/png.h"

#include <cstdio>
#include <vector>

// Draws the scene into a pixel buffer in memory, reduces each pixel to its colour and writes the
// result as a PNG, exiting with 2 on wrong usage and 1 when drawing or writing fails.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fonts-picture OUT.png\n");
        return 2;
    }
    using namespace fonts_scene;
    std::vector<Color> pixels(std::size_t(kWidth) * kHeight);
    std::string error;
    if (!Draw(Canvas{pixels.data(), kWidth, kHeight, kWidth}, error)) {
        std::fprintf(stderr, "fonts-picture: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::uint32_t> rgb(pixels.size());
    // Clears the top byte, the alpha, and keeps the colour as it stands: 0x80FF2010 becomes
    // 0x00FF2010.
    for (std::size_t i = 0; i < pixels.size(); ++i) rgb[i] = pixels[i].argb & 0xFFFFFFu;
    if (!WritePng(argv[1], rgb, kWidth, kHeight)) {
        std::fprintf(stderr, "fonts-picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
