// primitives-picture primitives|shapes|regions|curves OUT.png: one of the
// primitives' scenes, each pixel drawn as a 12 x 12 square with a grid between them, for
// the README.
#include "tests/support/curves_scene.h"
#include "tests/support/png.h"
#include "tests/support/primitives_scene.h"
#include "tests/support/regions_scene.h"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char* argv[])
{
    struct Scene {
        const char* name;
        int columns, rows;
        void (*draw)();
    };
    // Pairs each scene's size with its draw function, so the buffer below fits the scene drawn; a
    // new entry also needs its name in the usage text.
    const Scene scenes[] = {
        {"primitives", scene::kWidth, scene::kHeight, scene::Draw},
        {"shapes", scene::kShapesWidth, scene::kShapesHeight, scene::DrawShapes},
        {"regions", scene::kRegionsWidth, scene::kRegionsHeight, scene::DrawRegions},
        {"curves", scene::kCurvesWidth, scene::kCurvesHeight, scene::DrawCurves}};
    const Scene* chosen = nullptr;
    // Testing argc first keeps strcmp away from a missing argument; a wrong count or unknown name
    // leaves chosen null.
    for (const Scene& s : scenes)
        if (argc == 3 && std::strcmp(argv[1], s.name) == 0) chosen = &s;
    if (chosen == nullptr) {
        std::fprintf(stderr,
                     "usage: primitives-picture primitives|shapes|regions|curves OUT.png\n");
        return 2;
    }
    const int columns = chosen->columns, rows = chosen->rows;
    std::vector<Color> pixels(std::size_t(columns) * std::size_t(rows), Color(0xFF202020u));
    // The draw functions take no arguments and work through the global screen, so its size and
    // pixels must be set before the call.
    screen.width = columns;
    screen.height = rows;
    screen.pixels = pixels.data();
    chosen->draw();

    const int cell = 12;
    // The extra pixel closes the grid at the right and bottom: 10 columns give 121 pixels, with
    // lines at 0, 12 and so on to 120.
    const int width = columns * cell + 1, height = rows * cell + 1;
    std::vector<std::uint32_t> rgb(std::size_t(width) * std::size_t(height), 0x3A3A3Au);
    // Offsets start at 1, so the first row and column of each cell keep the grid colour and 11 x
    // 11 pixels are filled.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            for (int dy = 1; dy < cell; ++dy)
                for (int dx = 1; dx < cell; ++dx)
                    rgb[std::size_t(x * cell + dx) +
                        std::size_t(y * cell + dy) * std::size_t(width)] =
                        screen.GetPixel(x, y).argb & 0xFFFFFFu;
    // The global outlives the local vector, so it must not keep pointing into it.
    screen.pixels = nullptr;
    return WritePng(argv[2], rgb, width, height) ? 0 : 1;
}
