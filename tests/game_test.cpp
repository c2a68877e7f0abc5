// Vectors, sprite sheets, animations and seeded random numbers: Vec2 against
// worked cases; the sheet's cells against their stated positions, bad sizes
// included; Animation against a frame-by-frame walk; Random against the
// stated rule on std::mt19937 itself and against the values kept here,
// which every platform must give.
#include "game/random.h"
#include "game/sprite_sheet.h"
#include "game/vec2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The inputs are small whole numbers, halves or plain roots, so results are compared exactly, with
// no tolerance.
TEST(Vec2, Arithmetic)
{
    const Vec2 a{3, 4}, b{-1, 2};
    EXPECT_EQ(a + b, (Vec2{2, 6}));
    EXPECT_EQ(a - b, (Vec2{4, 2}));
    EXPECT_EQ(-a, (Vec2{-3, -4}));
    EXPECT_EQ(a * 2, (Vec2{6, 8}));
    EXPECT_EQ(2 * a, (Vec2{6, 8}));
    EXPECT_EQ(a / 2, (Vec2{1.5f, 2}));
    EXPECT_NE(a, b);
    // The compound operators run in sequence on one copy: (3, 4) becomes (2, 6), (1, 5), (3, 15),
    // then (1.5, 7.5). A slip in any of them shows in the last value.
    Vec2 c = a;
    c += b;
    c -= Vec2{1, 1};
    c *= 3;
    c /= 2;
    EXPECT_EQ(c, (Vec2{1.5f, 7.5f}));
    EXPECT_EQ(a.Dot(b), 5);
    EXPECT_EQ(a.Cross(b), 10);  // b lies clockwise of a, as seen
    EXPECT_EQ(a.LengthSquared(), 25);
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(Distance(a, b), std::sqrt(20.0f));
    EXPECT_EQ(a.Normalized(), (Vec2{0.6f, 0.8f}));
    // A zero vector has no direction, and dividing by its length would give NaN, which equals
    // nothing. It must come back as zero.
    EXPECT_EQ(Vec2{}.Normalized(), Vec2{});
    EXPECT_EQ(Lerp(a, b, 0), a);
    EXPECT_EQ(Lerp(a, b, 1), b);
    EXPECT_EQ(Lerp(a, b, 0.5f), (Vec2{1, 3}));
    EXPECT_EQ(ToVec2(Point{-7, 9}), (Vec2{-7, 9}));
}

TEST(Vec2, TurnsAndAngles)
{
    // The vector (2, 1) lands on four different points under the four quarter turns, so a wrong
    // sign or a swapped axis can't pass. 450 must act as 90 and -720 as no turn.
    struct Turn {
        float degrees;
        Vec2 expected;
    };
    // Quarter turns are exact, whichever way and however many.
    const Turn turns[] = {{0, {2, 1}},    {90, {-1, 2}},  {180, {-2, -1}}, {270, {1, -2}},
                          {-90, {1, -2}}, {450, {-1, 2}}, {-720, {2, 1}}};
    for (const Turn& t : turns) EXPECT_EQ((Vec2{2, 1}).Rotated(t.degrees), t.expected) << t.degrees;
    // Other angles go through rounded sines and cosines, hence the tolerances here.
    const Vec2 turned = Vec2{1, 0}.Rotated(30);
    EXPECT_NEAR(turned.x, std::sqrt(3.0f) / 2, 1e-6);
    EXPECT_NEAR(turned.y, 0.5f, 1e-6);
    EXPECT_NEAR(turned.Angle(), 30, 1e-4);
    EXPECT_EQ((Vec2{0, 1}).Angle(), 90);  // y downwards: a quarter turn clockwise as seen
    EXPECT_EQ((Vec2{-1, 0}).Angle(), 180);
    // A plain atan2 gives -180 for a negative zero y with a negative x, so this case pins down the
    // sign.
    EXPECT_EQ((Vec2{-1, -0.0f}).Angle(), 180);  // never -180
    EXPECT_EQ((Vec2{0, -1}).Angle(), -90);
    EXPECT_EQ(Vec2{}.Angle(), 0);
}

TEST(Vec2, RoundedHalvesAwayFromZero)
{
    struct Case {
        float in;
        int out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The negative halves tell this rule from floor(x + 0.5), which would turn -1.5 into -1, and
    // 2.5 tells it from rounding to even. NaN gives 0, and values beyond an int stop at its
    // limits.
    const Case cases[] = {{0.5f, 1},      {-0.5f, -1},     {1.49f, 1},      {-1.5f, -2},
                          {2.5f, 3},      {0, 0},          {-0.0f, 0},      {nan, 0},
                          {inf, INT_MAX}, {-inf, INT_MIN}, {3e9f, INT_MAX}, {-3e9f, INT_MIN}};
    for (const Case& c : cases) {
        // Each input is tried in x and, negated, in y, so both coordinates meet every case.
        const Point p = Vec2{c.in, -c.in}.Rounded();
        EXPECT_EQ(p.x, c.out) << c.in;
        // The expected y is the mirrored x, except where negation can't give it: -INT_MIN
        // overflows, and an input saturated at INT_MAX mirrors to INT_MIN, not to -INT_MAX. Only
        // NaN differs from itself, so the first test picks it out.
        EXPECT_EQ(p.y, c.in != c.in       ? 0
                       : c.out == INT_MIN ? INT_MAX
                       : c.out == INT_MAX ? INT_MIN
                                          : -c.out)
            << c.in;
    }
}

// A 50 x 30 image whose every pixel holds its own position.
struct Sheet {
    std::vector<Color> words;
    // Points into words of the same object, so it is valid only while that vector lives and keeps
    // its storage.
    Canvas canvas;
    Sheet() : words(std::size_t(50) * 30)
    {
        for (int i = 0; i < 50 * 30; ++i) words[std::size_t(i)] = Color(std::uint32_t(i));
        canvas = Canvas{words.data(), 50, 30, 50, DrawMode::Mask};
    }
};

TEST(SpriteSheet, CellsLieWhereStated)
{
    const Sheet image;
    struct Case {
        int cw, ch, margin, spacing;
        int columns, rows;
    };
    // A column counts only if its cell fits whole. For 10 x 10, margin 2 and spacing 1, the fourth
    // ends at 2 + 3 * 11 + 10 = 45, while a fifth would end at 56, past 50.
    const Case
        cases[] =
            {
                {10, 10, 0, 0, 5, 3}, {16, 8, 0, 0, 3, 3},  {10, 10, 2, 1, 4, 2},
                {24, 14, 1, 0, 2, 2}, {50, 30, 0, 0, 1, 1}, {1, 1, 0, 0, 50, 30},
                {12, 9, 3, 4, 3, 2},  // the third column ends at 47 <= 50, a third row at 38 > 30
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.cw << "x" << c.ch << " m " << c.margin << " s " << c.spacing);
        const SpriteSheet sheet(image.canvas, c.cw, c.ch, c.margin, c.spacing);
        EXPECT_EQ(sheet.Columns(), c.columns);
        EXPECT_EQ(sheet.Rows(), c.rows);
        EXPECT_EQ(sheet.Count(), c.columns * c.rows);
        for (int index = 0; index < sheet.Count(); ++index) {
            // Indexes run along a row before going down. In the sheet of 4 columns, index 4 is
            // column 0, row 1, at x = 2 and y = 2 + 11 = 13.
            const int column = index % c.columns, row = index / c.columns;
            const Canvas cell = sheet.Cell(index);
            const int x = c.margin + column * (c.cw + c.spacing);
            const int y = c.margin + row * (c.ch + c.spacing);
            ASSERT_EQ(cell.width, c.cw);
            ASSERT_EQ(cell.height, c.ch);
            // A cell is a view, not a copy: it points into the image's own pixels and keeps the
            // image's stride of 50, as well as its draw mode.
            EXPECT_EQ(cell.pixels, image.words.data() + x + std::ptrdiff_t(y) * 50);
            EXPECT_EQ(cell.stride, 50);
            EXPECT_EQ(cell.mode, DrawMode::Mask);
            EXPECT_EQ(sheet.Cell(column, row).pixels, cell.pixels);
            // Whole cells only: the last pixel lies in the image.
            EXPECT_LE(x + c.cw, 50);
            EXPECT_LE(y + c.ch, 30);
        }
        for (int outside : {-1, sheet.Count(), INT_MAX, INT_MIN})
            EXPECT_TRUE(sheet.Cell(outside).Empty());
        // A column past the end must not run on into the next row, although column + row * columns
        // would be a valid index there.
        EXPECT_TRUE(sheet.Cell(c.columns, 0).Empty());
        EXPECT_TRUE(sheet.Cell(0, c.rows).Empty());
        EXPECT_TRUE(sheet.Cell(-1, 0).Empty());
    }
}

TEST(SpriteSheet, BadSizesGiveNoCells)
{
    const Sheet image;
    struct Case {
        Canvas canvas;
        int cw, ch, margin, spacing;
    };
    // The limits are missed by one where possible: 51 is wider than 50, 31 higher than 30, and
    // margin 41 plus a 10 wide cell ends at 51. The INT_MAX row has sums that don't fit an int.
    const Case cases[] = {
        {image.canvas, 0, 10, 0, 0},      {image.canvas, 10, -3, 0, 0},
        {image.canvas, 51, 10, 0, 0},     {image.canvas, 10, 31, 0, 0},
        {image.canvas, 10, 10, -1, 0},    {image.canvas, 10, 10, 0, -1},
        {image.canvas, 10, 10, 41, 0},    {image.canvas, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {image.canvas, INT_MIN, 1, 0, 0}, {Canvas{}, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        const SpriteSheet sheet(c.canvas, c.cw, c.ch, c.margin, c.spacing);
        EXPECT_EQ(sheet.Count(), 0) << c.cw << " " << c.ch << " " << c.margin << " " << c.spacing;
        EXPECT_TRUE(sheet.Cell(0).Empty());
        EXPECT_TRUE(sheet.Cell(0, 0).Empty());
    }
    // Huge spacing leaves one cell.
    const SpriteSheet one(image.canvas, 10, 10, 0, INT_MAX);
    // The first cell needs no spacing, so it stays even though the step to a second, 10 + INT_MAX,
    // is more than an int holds.
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(SpriteSheet().Count(), 0);
}

// The model: walk the frames' durations (each at least 1 ms) from 0.
int WalkedFrame(const std::vector<AnimationFrame>& frames, bool loop, std::int64_t ms)
{
    if (frames.empty()) return -1;
    std::int64_t total = 0;
    for (const AnimationFrame& f : frames) total += std::max(f.ms, 1);
    // Times before the start show the first frame, in a loop too. Returning here also keeps the
    // walk below from subtracting from INT64_MIN, which would overflow.
    if (ms < 0) return frames.front().cell;
    if (ms >= total) {
        if (!loop) return frames.back().cell;
        // The total can't be 0 here, since the list isn't empty and each frame counts for at least
        // 1 ms.
        ms %= total;
    }
    // The time left drops by each duration until it goes below zero. With durations 100, 50 and
    // 200, 120 ms leaves 20 after the first frame and -30 after the second, so the second is
    // shown.
    for (const AnimationFrame& f : frames) {
        ms -= std::max(f.ms, 1);
        if (ms < 0) return f.cell;
    }
    return -2;  // not reached
}

TEST(Animation, FramesAtAnyTime)
{
    // The third list has durations 0 and -5, which count as 1 ms each, for a total of 12. The
    // empty list has a total of 0, shows cell -1 and is always done.
    const std::vector<std::vector<AnimationFrame>> lists = {
        {{3, 100}, {7, 50}, {2, 200}}, {{5, 1}}, {{1, 0}, {2, -5}, {3, 10}}, {}};
    for (const auto& frames : lists)
        for (bool loop : {true, false}) {
            const Animation animation(frames.data(), int(frames.size()), loop);
            std::int64_t total = 0;
            for (const AnimationFrame& f : frames) total += std::max(f.ms, 1);
            EXPECT_EQ(animation.Duration(), total);
            EXPECT_EQ(animation.FrameCount(), int(frames.size()));
            // Starts before zero and goes on for three whole rounds, so each frame border and each
            // wrap is met at its exact millisecond.
            for (std::int64_t ms = -5; ms < 3 * total + 5; ++ms) {
                ASSERT_EQ(animation.Frame(ms), WalkedFrame(frames, loop, ms)) << ms;
                ASSERT_EQ(animation.Done(ms), frames.empty() || (!loop && ms >= total)) << ms;
            }
            for (std::int64_t ms : {INT64_MIN, INT64_MAX, std::int64_t(1) << 40})
                EXPECT_EQ(animation.Frame(ms), WalkedFrame(frames, loop, ms)) << ms;
        }
}

TEST(Animation, OneDurationForAll)
{
    const Animation walk({4, 5, 6, 7}, 125);
    EXPECT_EQ(walk.Duration(), 500);
    // A frame's time includes its start but not its end: 124 is still the first cell, 125 the
    // second. At 500 the walk begins again, as looping is the default.
    EXPECT_EQ(walk.Frame(0), 4);
    EXPECT_EQ(walk.Frame(124), 4);
    EXPECT_EQ(walk.Frame(125), 5);
    EXPECT_EQ(walk.Frame(499), 7);
    EXPECT_EQ(walk.Frame(500), 4);
    EXPECT_FALSE(walk.Done(1000000));
    const int cells[] = {9, 8};
    const Animation once(cells, 2, 40, false);
    EXPECT_EQ(once.Frame(79), 8);
    // The last cell's time ends at 2 * 40 = 80, the first moment that counts as done. The cell
    // itself stays on show after that.
    EXPECT_FALSE(once.Done(79));
    EXPECT_TRUE(once.Done(80));
    EXPECT_EQ(once.Frame(INT64_MAX), 8);
    // A null array or a negative count makes an empty animation, whatever the other arguments say.
    EXPECT_EQ(Animation(nullptr, 5, 40).Frame(0), -1);
    EXPECT_EQ(Animation(cells, -1, 40).Duration(), 0);
    const Animation list({{1, 10}, {2, 20}}, false);
    EXPECT_EQ(list.Frame(29), 2);
    EXPECT_FALSE(list.Loops());
}

// The stated rule, on std::mt19937 directly.
struct Model {
    std::mt19937 engine;
    // Both halves of the seed count: they are folded by exclusive or, so (1 << 40) + 7 seeds the
    // engine with 256 ^ 7 = 263.
    explicit Model(std::uint64_t seed) : engine(std::uint32_t(seed) ^ std::uint32_t(seed >> 32)) {}
    std::uint32_t Next() { return std::uint32_t(engine()); }
    std::int64_t Range(std::int64_t lo, std::int64_t hi)
    {
        // Worked out in 64 bits, because INT_MIN to INT_MAX holds 2^32 values, one more than 32
        // bits can count.
        const std::uint64_t n = std::uint64_t(hi - lo + 1);
        if (n == (std::uint64_t(1) << 32)) return lo + Next();
        std::uint64_t u;
        // Words at or above the largest multiple of n are drawn again, so that every remainder is
        // equally likely. For n = 6, 2^32 % 6 is 4, so the top four words are refused. A call may
        // therefore use more than one word.
        do u = Next();
        while (u >= (std::uint64_t(1) << 32) - (std::uint64_t(1) << 32) % n);
        return lo + std::int64_t(u % n);
    }
};

const std::uint64_t kSeeds[] = {0, 1, (std::uint64_t(1) << 40) + 7};

TEST(Random, TheFirstValuesOfThreeSeeds)
{
    // The same on every compiler, library and platform: these numbers are
    // the rule's, and the wasm and Windows builds run this test too.
    const std::uint32_t next[3][4] = {{2357136044u, 2546248239u, 3071714933u, 3626093760u},
                                      {1791095845u, 4282876139u, 3093770124u, 4005303368u},
                                      {2462235109u, 1026028667u, 3255008035u, 4114397070u}};
    const int dice[3][4] = {{2, 4, 2, 2}, {2, 2, 6, 6}, {4, 6, 1, 2}};
    for (int s = 0; s < 3; ++s) {
        Random random(kSeeds[s]);
        Model model(kSeeds[s]);
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t value = random.Next();
            // The model checks the rule and the table checks the numbers, so a change made to both
            // Random and Model still fails on the next line.
            EXPECT_EQ(value, model.Next());
            EXPECT_EQ(value, next[s][i]) << "seed " << kSeeds[s] << ", value " << i;
        }
        Random again(kSeeds[s]);
        // Skips the four words checked above, so the dice start from the fifth.
        for (int i = 0; i < 4; ++i) again.Next();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(again.Range(1, 6), dice[s][i]) << "seed " << kSeeds[s];
    }
}

TEST(Random, EveryCallFollowsTheRule)
{
    struct Bounds {
        int lo, hi;
    };
    // The last two ranges make redraws common. For 0 to 1431655765, only two multiples of n fit
    // below 2^32, so nearly a third of the words are refused, and a generator that redraws
    // differently soon falls out of step.
    const Bounds bounds[] = {{1, 6},        {0, 0},         {-5, 5},       {INT_MIN, INT_MAX},
                             {INT_MIN, -1}, {0, INT_MAX},   {-1, INT_MAX}, {INT_MIN, INT_MIN},
                             {0, 1 << 30},  {0, 1431655765}};
    for (std::uint64_t seed : kSeeds)
        for (const Bounds& b : bounds) {
            Random random(seed);
            Model model(seed);
            for (int i = 0; i < 200; ++i) {
                const int got = random.Range(b.lo, b.hi);
                ASSERT_EQ(got, model.Range(b.lo, b.hi)) << b.lo << ".." << b.hi;
                ASSERT_TRUE(got >= b.lo && got <= b.hi);
            }
            // Bounds the wrong way round are the same range.
            Random reversed(seed), forward(seed);
            for (int i = 0; i < 50; ++i)
                ASSERT_EQ(reversed.Range(b.hi, b.lo), forward.Range(b.lo, b.hi));
        }
    for (std::uint64_t seed : kSeeds) {
        Random random(seed);
        Model model(seed);
        for (int i = 0; i < 1000; ++i) {
            const float unit = random.Unit();
            // The top 24 bits are what a float holds exactly, so the largest result is 1 - 2^-24.
            // Converting all 32 bits could round up to 1.
            ASSERT_EQ(unit, float(std::ldexp(double(model.Next() >> 8), -24)));
            ASSERT_TRUE(unit >= 0 && unit < 1);
        }
        // One word is used per call even where the answer is certain, as for p = 0, p = 2 or NaN,
        // which is never true. Skipping it would shift all later values.
        for (float p : {-1.0f, 0.0f, 0.25f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(random.Chance(p), std::ldexp(double(model.Next() >> 8), -24) < p);
        for (int count : {1, 2, 7, INT_MAX})
            for (int i = 0; i < 100; ++i) ASSERT_EQ(random.Pick(count), model.Range(0, count - 1));
        EXPECT_EQ(random.Pick(0), -1);
        EXPECT_EQ(random.Pick(INT_MIN), -1);
        EXPECT_EQ(random.Next(), model.Next()) << "Pick(0) draws nothing";
        std::vector<int> items(40), expected(40);
        std::iota(items.begin(), items.end(), 0);
        std::iota(expected.begin(), expected.end(), 0);
        random.Shuffle(items.begin(), items.end());
        // Goes from the last item down, swapping each with one at or before it, itself included.
        // The order of draws is part of the rule: going upwards would give another permutation.
        for (std::size_t i = expected.size() - 1; i > 0; --i)
            std::swap(expected[i], expected[std::size_t(model.Range(0, std::int64_t(i)))]);
        EXPECT_EQ(items, expected);
        random.Shuffle(items.begin(), items.begin());  // empty: draws nothing
        random.Shuffle(items.begin(), items.begin() + 1);
        // Equal next words show that shuffling no items or one item used nothing from the engine.
        EXPECT_EQ(random.Next(), model.Next());
    }
}

}  // namespace
