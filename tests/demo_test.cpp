// The demo's picture and frame loop, with the recording stand-in in place of
// the media wrapper.
#include "app/octant.h"
#include "display/screen.h"
#include "input/input.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

int RunDemo(int argc, char* argv[]);  // app/main.cpp's main, renamed for this test

namespace {

using Calls = std::vector<std::string>;
using Pixel = std::pair<int, int>;

const Color kWhite(255, 255, 255, 255);
const Color kBlack(0, 0, 0, 255);

TEST(Octant, Is107WhitePixelsFromStraightBelowToTheDiagonal)
{
    standin::Reset();
    screen.Open("Bresenham circle", 640, 480);
    screen.CreateBuffer();
    screen.Clear(kBlack);
    PlotOctant(320, 240, 150, kWhite);

    std::vector<Pixel> white;
    int other = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            Color c = screen.GetPixel(x, y);
            if (c == kWhite)
                white.emplace_back(x, y);
            else if (c != kBlack)
                ++other;
        }
    EXPECT_EQ(other, 0) << "everything else is opaque black";
    ASSERT_EQ(white.size(), 107u);
    // One pixel per column from x = 320 to 426.
    for (std::size_t i = 0; i < white.size(); ++i) {
        auto [x, y] = white[i];
        EXPECT_GE(x, 320);
        int dx = x - 320, dy = y - 240;
        EXPECT_LE(dx, dy) << "below the diagonal";
    }
    const Pixel first[] = {{320, 390}, {321, 389}, {322, 389}, {323, 389}, {324, 389}};
    const Pixel last[] = {{422, 349}, {423, 349}, {424, 348}, {425, 347}, {426, 346}};
    auto has = [&](Pixel p) {
        for (Pixel w : white)
            if (w == p) return true;
        return false;
    };
    for (Pixel p : first) EXPECT_TRUE(has(p)) << p.first << "," << p.second;
    for (Pixel p : last) EXPECT_TRUE(has(p)) << p.first << "," << p.second;
    screen.Close();
}

Calls DemoCalls(int argc, char* argv[], int drainsBeforeQuit)
{
    standin::Reset();
    input = Input();
    SDL_Event empty{};
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (int i = 0; i < drainsBeforeQuit; ++i) standin::events.push_back(empty);
    standin::events.push_back(quit);
    EXPECT_EQ(RunDemo(argc, argv), 0);
    return standin::calls;
}

TEST(FrameLoop, PresentsWaitsPumpsUntilTheDrainThatSeesQuit)
{
    char name[] = "bresenham-circle";
    char* argv[] = {name, nullptr};
    const Calls frame = {"UpdateTexture(texture, null, pixels, 2560)",
                         "RenderCopy(renderer, texture, null, null)", "RenderPresent(renderer)",
                         "Delay(20)", "PollEvent()"};
    Calls expected = {
        "Init(0x21)", "CreateWindow(Bresenham circle, 0x1fff0000, 0x1fff0000, 640, 480, 0x4)",
        "CreateRenderer(window, -1, 0x2)", "CreateTexture(renderer, 0x16161804, 0, 640, 480)"};
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back("PollEvent()");  // the third drain takes quit, then finds the queue empty
    expected.insert(expected.end(), {"DestroyTexture(texture)", "DestroyRenderer(renderer)",
                                     "DestroyWindow(window)", "Quit()"});
    EXPECT_EQ(DemoCalls(1, argv, 2), expected);
}

TEST(FrameLoop, CommandLineArgumentsChangeNothing)
{
    char name[] = "bresenham-circle";
    char a[] = "--help";
    char b[] = "-v";
    char c[] = "640";
    char* plain[] = {name, nullptr};
    char* many[] = {name, a, b, c, nullptr};
    EXPECT_EQ(DemoCalls(4, many, 1), DemoCalls(1, plain, 1));
    EXPECT_EQ(DemoCalls(0, nullptr, 1), DemoCalls(1, plain, 1));
}

// The octant by the integer circle test, written apart from the program.
std::set<Pixel> ExpectedOctant()
{
    std::set<Pixel> pixels;
    for (int x = 0, y = 150; x <= y; ++x) {
        pixels.insert({320 + x, 240 + y});
        if ((x + 1) * (x + 1) + y * y > 150 * 150) --y;
    }
    return pixels;
}

// What the frames upload, not only that they upload: the octant's 107 opaque
// white pixels and every other pixel opaque black, which a missing Clear or a
// stray pixel would change without changing any call.
TEST(FrameLoop, TheFramesUploadTheOctantOnOpaqueBlack)
{
    char name[] = "bresenham-circle";
    char* argv[] = {name, nullptr};
    DemoCalls(1, argv, 2);
    ASSERT_EQ(standin::uploaded.size(), std::size_t(640 * 480));
    const std::set<Pixel> octant = ExpectedOctant();
    int white = 0, black = 0;
    for (std::size_t i = 0; i < standin::uploaded.size(); ++i) {
        const std::uint32_t p = standin::uploaded[i];
        const bool inOctant = octant.count({int(i % 640), int(i / 640)}) == 1;
        if (p == 0xFFFFFFFFu && inOctant) ++white;
        if (p == 0xFF000000u && !inOctant) ++black;
    }
    EXPECT_EQ(white, 107);
    EXPECT_EQ(black, 640 * 480 - 107);
}

}  // namespace
