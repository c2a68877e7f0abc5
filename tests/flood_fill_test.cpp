// FloodFill against a breadth-first search of one pixel at a time, on random,
// checkerboard and maze pictures in both connectivities, through Add (each
// pixel of the region counted once) and through Copy (which marks the region
// as it draws it); the modes that would see their own
// writes; seeds anywhere; and a serpentine of one-pixel corridors filling a
// 2048 x 2048 canvas. The guard band around each canvas has the seed's
// colour, so a fill that left its canvas would show there.
#include "display/flood_fill.h"
#include "tests/support/flood_reference.h"
#include "tests/support/guarded_canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

namespace {

const Color kSeedColour(0xFF102030u);
const Color kOther(0xFF405060u);
const Color kFill(0xFFE0C040u);

// The picture as words, row after row.
struct Picture {
    int width, height;
    std::vector<Color> words;
    Color At(int x, int y) const
    {
        return words[std::size_t(x) + std::size_t(y) * std::size_t(width)];
    }
};

std::vector<int> BreadthFirst(const Picture& p, int x, int y, Connectivity c)
{
    return flood_reference::BreadthFirst(p.words.data(), p.width, p.height, x, y, c);
}

// The picture on a guarded canvas, filled from (x, y) through Add with one
// unit of green: how often each pixel was written.
std::vector<int> FilledCounts(const Picture& p, int x, int y, Connectivity c)
{
    GuardedCanvas target(p.width, p.height, kOther, p.At(x, y));
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px) target.At(px, py) = p.At(px, py);
    FloodFill(target.Get(DrawMode::Add), x, y, Color(0, 1, 0, 255), c);
    EXPECT_TRUE(target.GuardIntact());
    std::vector<int> counts;
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px)
            counts.push_back(target.At(px, py).Green() - p.At(px, py).Green());
    return counts;
}

// The same fill in Copy, which marks the region by drawing it: 1 where the
// fill's colour landed. The picture must not hold kFill already.
std::vector<int> CopiedRegion(const Picture& p, int x, int y, Connectivity c)
{
    GuardedCanvas target(p.width, p.height, kOther, p.At(x, y));
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px) target.At(px, py) = p.At(px, py);
    FloodFill(target.Get(DrawMode::Copy), x, y, kFill, c);
    EXPECT_TRUE(target.GuardIntact());
    std::vector<int> region;
    for (int py = 0; py < p.height; ++py)
        for (int px = 0; px < p.width; ++px) region.push_back(target.At(px, py) == kFill ? 1 : 0);
    return region;
}

Picture RandomPicture(std::mt19937& random, int w, int h, int percent)
{
    Picture p{w, h, {}};
    std::uniform_int_distribution<int> roll(0, 99);
    for (int i = 0; i < w * h; ++i)
        p.words.push_back(roll(random) < percent ? kSeedColour : kOther);
    return p;
}

Picture Checkerboard(int w, int h)
{
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.words.push_back((x + y) % 2 ? kOther : kSeedColour);
    return p;
}

// A maze of one-pixel corridors (kSeedColour) between walls, carved by a
// depth-first walk over the cells at even coordinates; with `loops`, some
// walls knocked through so that corridors meet again.
Picture Maze(std::mt19937& random, int w, int h, bool loops)
{
    Picture p{w, h, std::vector<Color>(std::size_t(w) * std::size_t(h), kOther)};
    auto at = [&](int x, int y) -> Color& {
        return p.words[std::size_t(x) + std::size_t(y) * std::size_t(w)];
    };
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    at(0, 0) = kSeedColour;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        std::vector<std::pair<int, int>> next;
        for (const auto& [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}})
            if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h &&
                at(x + dx, y + dy) == kOther)
                next.push_back({x + dx, y + dy});
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        const auto [nx, ny] =
            next[std::uniform_int_distribution<std::size_t>(0, next.size() - 1)(random)];
        at((x + nx) / 2, (y + ny) / 2) = kSeedColour;
        at(nx, ny) = kSeedColour;
        stack.push_back({nx, ny});
    }
    std::uniform_int_distribution<int> across(0, w - 1), down(0, h - 1);
    if (loops)
        for (int i = 0; i < w * h / 40; ++i) at(across(random), down(random)) = kSeedColour;
    return p;
}

constexpr Connectivity kBoth[] = {Connectivity::Four, Connectivity::Eight};

TEST(FloodFill, MatchesBreadthFirstSearchOnEachPicture)
{
    std::mt19937 random(47);
    std::uniform_int_distribution<int> side(1, 40);
    for (int i = 0; i < 3000; ++i) {
        const int w = side(random), h = side(random);
        Picture p = i % 10 == 0  ? Checkerboard(w, h)
                    : i % 3 == 0 ? Maze(random, w, h, i % 2 == 0)
                                 : RandomPicture(random, w, h, 30 + i % 50);
        const int x = int(random() % unsigned(w)), y = int(random() % unsigned(h));
        for (Connectivity c : kBoth) {
            const std::vector<int> region = BreadthFirst(p, x, y, c);
            ASSERT_EQ(FilledCounts(p, x, y, c), region)
                << "picture " << i << ", " << w << " x " << h << ", seed " << x << "," << y
                << (c == Connectivity::Four ? ", four" : ", eight");
            ASSERT_EQ(CopiedRegion(p, x, y, c), region) << "picture " << i << " in Copy";
        }
    }
}

TEST(FloodFill, LargePicturesMatchToo)
{
    std::mt19937 random(3);
    // The large checkerboard in Eight leaves more runs waiting than the
    // search takes newest first: it takes the oldest from then on.
    const Picture pictures[] = {Maze(random, 301, 199, false), Maze(random, 300, 200, true),
                                RandomPicture(random, 320, 240, 55), Checkerboard(257, 255),
                                Checkerboard(1000, 1000)};
    for (const Picture& p : pictures)
        for (Connectivity c : kBoth) {
            const std::vector<int> region = BreadthFirst(p, 0, 0, c);
            ASSERT_EQ(FilledCounts(p, 0, 0, c), region) << p.width << " x " << p.height;
            ASSERT_EQ(CopiedRegion(p, 0, 0, c), region) << p.width << " x " << p.height;
        }
}

// Modes that see their own writes: Add of white onto white, and a Blend that
// rounds back to the seed's word, leave each pixel as it was, and must end.
TEST(FloodFill, WritesThatLeaveTheSeedsWordEndAndChangeNothing)
{
    const Color white(0xFFFFFFFFu);
    GuardedCanvas target(50, 40, white, white);
    FloodFill(target.Get(DrawMode::Add), 10, 10, Color(200, 200, 200, 255));
    FloodFill(target.Get(DrawMode::Blend), 10, 10, Color(250, 250, 250, 1));
    FloodFill(target.Get(DrawMode::Copy), 10, 10, white, Connectivity::Eight);
    EXPECT_TRUE(target.GuardIntact());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(target.At(x, y), white) << x << "," << y;
}

TEST(FloodFill, SeedsOffTheCanvasAndEmptyCanvasesDrawNothing)
{
    GuardedCanvas target(8, 6, kSeedColour, kSeedColour);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {-1, 0}, {0, -1}, {8, 0}, {0, 6}, {INT_MIN, INT_MIN}, {INT_MAX, 2}, {3, INT_MAX}})
        FloodFill(target.Get(), x, y, kFill);
    FloodFill(Canvas{}, 0, 0, kFill);
    FloodFill(target.Get(DrawMode::Mask), 1, 1, Color(0x00FFFFFFu));  // alpha 0: nothing
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(target.At(x, y), kSeedColour);
    // Alpha counts: a word that differs only there is another colour.
    target.At(3, 0) = Color(0x00102030u);
    for (int y = 0; y < 6; ++y) target.At(3, y) = Color(0x00102030u);
    FloodFill(target.Get(), 0, 0, kFill);
    EXPECT_EQ(target.At(2, 5), kFill);
    EXPECT_EQ(target.At(4, 0), kSeedColour);
    EXPECT_TRUE(target.GuardIntact());
}

// One-pixel corridors joined at alternate ends, across and then down: the
// whole 2048 x 2048 canvas's corridors fill, and nothing else.
TEST(FloodFill, ASerpentineOfOnePixelCorridorsFillsWhole)
{
    const int side = 2048;
    for (bool across : {true, false}) {
        std::vector<Color> pixels(std::size_t(side) * side, kOther);
        auto at = [&](int along, int row) -> Color& {
            return across ? pixels[std::size_t(along) + std::size_t(row) * side]
                          : pixels[std::size_t(row) + std::size_t(along) * side];
        };
        std::size_t corridor = 0;
        for (int row = 0; row < side; row += 2) {
            for (int along = 0; along < side; ++along) at(along, row) = kSeedColour;
            corridor += side;
            if (row + 1 < side) {
                at(row % 4 == 0 ? side - 1 : 0, row + 1) = kSeedColour;
                ++corridor;
            }
        }
        const Canvas canvas{pixels.data(), side, side, side, DrawMode::Copy};
        FloodFill(canvas, 0, 0, kFill);
        std::size_t filled = 0, others = 0;
        for (Color c : pixels) {
            filled += c == kFill;
            others += c == kOther;
        }
        EXPECT_EQ(filled, corridor);
        EXPECT_EQ(filled + others, pixels.size());
    }
}

TEST(FloodFill, TheScreenFormDrawsIntoTheScreen)
{
    std::vector<Color> pixels(std::size_t(12) * 10, kSeedColour);
    screen.width = 12;
    screen.height = 10;
    screen.pixels = pixels.data();
    for (int y = 0; y < 10; ++y) pixels[5 + std::size_t(y) * 12] = kOther;
    FloodFill(1, 1, kFill, Connectivity::Eight);
    screen.pixels = nullptr;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(pixels[std::size_t(x) + std::size_t(y) * 12], x < 5    ? kFill
                                                                    : x == 5 ? kOther
                                                                             : kSeedColour);
}

}  // namespace
