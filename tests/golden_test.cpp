// The primitives' golden image: the scene of tests/support/primitives_scene.h
// must match tests/golden/primitives.txt pixel for pixel.
#include "tests/support/primitives_scene.h"
#include "tests/support/raster_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

char Letter(Color c)
{
    if (c == scene::kOutline) return 'R';
    if (c == scene::kFill) return 'F';
    if (c == scene::kLine) return 'L';
    if (c == scene::kClipped) return 'C';
    return c == raster_reference::kPaper ? '.' : '?';
}

TEST(GoldenImage, ThePrimitivesSceneMatchesPixelForPixel)
{
    raster_reference::Canvas canvas(scene::kWidth, scene::kHeight);
    scene::Draw();
    std::string art;
    for (int y = 0; y < scene::kHeight; ++y) {
        for (int x = 0; x < scene::kWidth; ++x) art += Letter(screen.GetPixel(x, y));
        art += '\n';
    }
    std::ifstream file(BC_GOLDEN_DIR "/primitives.txt");
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(art, golden.str()) << "drawn:\n" << art;
    EXPECT_TRUE(canvas.GuardIntact());
}

}  // namespace
