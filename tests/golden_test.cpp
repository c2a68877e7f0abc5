// The primitives' golden images: the scenes of tests/support/primitives_scene.h
// and tests/support/regions_scene.h and curves_scene.h must match
// tests/golden/primitives.txt, shapes.txt, regions.txt and curves.txt pixel
// for pixel.
#include "tests/support/curves_scene.h"
#include "tests/support/primitives_scene.h"
#include "tests/support/raster_reference.h"
#include "tests/support/regions_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Draws each scene on a guarded screen, turns it into text with one letter a pixel and one line a
// row, and compares that text with the scene's golden file. A failure prints the text as drawn, so
// the picture can be read in the test's output. Drawing outside the canvas shows separately,
// through the guard.
char Letter(Color c)
{
    if (c == scene::kOutline) return 'R';
    if (c == scene::kFill) return 'F';
    if (c == scene::kLine) return 'L';
    if (c == scene::kClipped) return 'C';
    // White blended over the paper by an anti-aliased line: its weight, 0 to 9.
    if (c.Red() == c.Alpha() && c.Green() == c.Alpha() && c.Blue() == c.Alpha() && c.Alpha() != 0)
        return char('0' + (c.Alpha() * 9 + 127) / 255);
    // An unexpected colour shows as '?' instead of passing for paper.
    return c == raster_reference::kPaper ? '.' : '?';
}

TEST(GoldenImage, EachSceneMatchesPixelForPixel)
{
    const struct {
        const char* file;
        int width, height;
        void (*draw)();
    } scenes[] = {{"primitives.txt", scene::kWidth, scene::kHeight, scene::Draw},
                  {"shapes.txt", scene::kShapesWidth, scene::kShapesHeight, scene::DrawShapes},
                  {"regions.txt", scene::kRegionsWidth, scene::kRegionsHeight, scene::DrawRegions},
                  {"curves.txt", scene::kCurvesWidth, scene::kCurvesHeight, scene::DrawCurves}};
    for (const auto& s : scenes) {
        // Made before the draw: the scene function takes no canvas, and its pixels are read back
        // through the global screen.
        raster_reference::GuardedScreen canvas(s.width, s.height);
        s.draw();
        std::string art;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) art += Letter(screen.GetPixel(x, y));
            art += '\n';
        }
        // A golden file that cannot be opened reads as empty text, so the comparison fails.
        std::ifstream file(std::string(BC_GOLDEN_DIR "/") + s.file);
        std::stringstream golden;
        golden << file.rdbuf();
        EXPECT_EQ(art, golden.str()) << s.file << ", drawn:\n" << art;
        EXPECT_TRUE(canvas.GuardIntact()) << s.file;
    }
}

}  // namespace
