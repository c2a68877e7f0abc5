// The fonts picture: the scene of tests/support/fonts_scene.h must match
// docs/fonts.png pixel for pixel (scripts/pictures writes it).
#include "tests/support/fonts_scene.h"
#include "tests/support/png.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Draws the scene into memory and compares it with the stored picture, reporting one mismatch
// count and the first position rather than a failure per pixel.
TEST(FontsPicture, TheSceneMatchesDocsFontsPng)
{
    using namespace fonts_scene;
    std::vector<Color> pixels(std::size_t(kWidth) * kHeight);
    std::string error;
    ASSERT_TRUE(Draw(Canvas{pixels.data(), kWidth, kHeight, kWidth}, error)) << error;
    std::vector<std::uint32_t> golden;
    // A failed read ends the test here, before the loop indexes golden by the size of pixels.
    ASSERT_TRUE(ReadPngSized(BC_FONTS_PICTURE, golden, kWidth, kHeight))
        << BC_FONTS_PICTURE << ", " << kWidth << " x " << kHeight;
    int wrong = 0, first = -1;
    // Alpha is forced to opaque on both sides, so only colour counts; wrong++ runs only on a
    // mismatch, so first keeps the earliest index.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if ((pixels[i].argb | 0xFF000000u) != (golden[i] | 0xFF000000u) && wrong++ == 0)
            first = int(i);
    EXPECT_EQ(wrong, 0) << "first at (" << first % kWidth << ", " << first / kWidth << ")";
}

}  // namespace
