// BlitRotated against the definition in display/blit.h written out again
// (cos and sin from the C library in long double, the sums in 128 bits, the
// smooth mix without its shortcut), pixel for pixel over a region with a
// guard band; the special angles against Blit; each pixel written once; and
// the properties smooth sampling promises.
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "tests/support/blend_reference.h"
#include "tests/support/random_picks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

const DrawMode kModes[] = {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add};
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Random words, a quarter with alpha 0 and a quarter with alpha 255.
// cppcheck-suppress constParameter ; drawing numbers changes the generator
void Scribble(const Canvas& c, std::mt19937& random)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            std::uint32_t word = std::uint32_t(random());
            if (word % 4 == 0) word &= 0x00FFFFFFu;
            if (word % 4 == 1) word |= 0xFF000000u;
            c.Row(y)[x] = Color(word);
        }
}

std::vector<Color> Pixels(const Canvas& c)
{
    std::vector<Color> out;
    for (int y = 0; y < c.height; ++y) out.insert(out.end(), c.Row(y), c.Row(y) + c.width);
    return out;
}

i128 Floor(i128 n, i128 d) { return n / d - (n % d < 0 ? 1 : 0); }  // d > 0

struct Call {
    int x, y;
    double degrees, scale;
    BlitOptions options;
};

std::string Describe(const Call& c, const Canvas& target, int sw, int sh)
{
    return "at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") " +
           std::to_string(c.degrees) + " degrees scale " + std::to_string(c.scale) + " x " +
           std::to_string(c.options.scale) + (c.options.flipX ? " flipX" : "") +
           (c.options.flipY ? " flipY" : "") + (c.options.smooth ? " smooth" : "") + " tint " +
           std::to_string(c.options.tint.argb) + " mode " + std::to_string(int(target.mode)) +
           ", target " + std::to_string(target.width) + "x" + std::to_string(target.height) +
           ", source " + std::to_string(sw) + "x" + std::to_string(sh);
}

// The model of the definition. `source` holds the unflipped pixels, row by
// row; the flips are applied to the coordinates read.
class Model {
public:
    Model(const std::vector<Color>& source, i64 w, i64 h, const Call& call)
        : source_(source), w_(w), h_(h), call_(call)
    {
        const double whole = call.scale * call.options.scale;
        valid_ = std::isfinite(call.degrees) && std::isfinite(whole) && whole > 0 &&
                 call.options.scale >= 1 && call.scale > 0 && std::isfinite(call.scale);
        if (!valid_) return;
        long double r = std::fmod((long double)call.degrees, 360.0L);
        if (r < 0) r += 360;
        long double cs = 0, sn = 0;
        if (r == 0 || r == 360)
            cs = 1;
        else if (r == 90)
            sn = 1;
        else if (r == 180)
            cs = -1;
        else if (r == 270)
            sn = -1;
        else {
            const long double a = r * 3.141592653589793238462643383279502884L / 180;
            cs = std::cos(a);
            sn = std::sin(a);
        }
        const long double cd = std::round(65536 * cs / whole), sd = std::round(65536 * sn / whole);
        valid_ = std::fabs(cd) < 1e20L && std::fabs(sd) < 1e20L;  // past 2^47 nothing shows
        c_ = valid_ ? i128(cd) : 0;
        s_ = valid_ ? i128(sd) : 0;
    }

    // The colour target pixel (px, py) takes from the source, or false.
    bool Sample(i64 px, i64 py, Color& out) const
    {
        if (!valid_) return false;
        const i128 dx = 2 * (i128(px) - call_.x) + 1, dy = 2 * (i128(py) - call_.y) + 1;
        const i128 a = i128(w_) * 65536 + c_ * dx + s_ * dy;
        const i128 b = i128(h_) * 65536 - s_ * dx + c_ * dy;
        if (!call_.options.smooth) {
            const i128 u = Floor(a, 131072), v = Floor(b, 131072);
            if (u < 0 || u >= w_ || v < 0 || v >= h_) return false;
            out = At(i64(u), i64(v));
        } else {
            if (a < -65024 || a >= i128(w_) * 131072 + 65536) return false;
            if (b < -65024 || b >= i128(h_) * 131072 + 65536) return false;
            const i128 ca = a - 65536, cb = b - 65536;  // from the centre of pixel 0
            const i64 u = i64(Floor(ca, 131072)), v = i64(Floor(cb, 131072));
            const i64 fx = i64(Floor(ca - i128(u) * 131072, 512)),
                      fy = i64(Floor(cb - i128(v) * 131072, 512));
            i64 total = 0, sums[3] = {0, 0, 0}, plain[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const i64 cu = u + k % 2, cv = v + k / 2;
                const i64 weight = (k % 2 ? fx : 256 - fx) * (k / 2 ? fy : 256 - fy);
                if (cu < 0 || cu >= w_ || cv < 0 || cv >= h_) continue;
                const Color p = At(cu, cv);
                total += weight * p.Alpha();
                plain[0] += weight * p.Red();
                plain[1] += weight * p.Green();
                plain[2] += weight * p.Blue();
                sums[0] += weight * p.Alpha() * p.Red();
                sums[1] += weight * p.Alpha() * p.Green();
                sums[2] += weight * p.Alpha() * p.Blue();
            }
            if (total != 0) {
                out = Color(std::uint8_t((sums[0] + total / 2) / total),
                            std::uint8_t((sums[1] + total / 2) / total),
                            std::uint8_t((sums[2] + total / 2) / total),
                            std::uint8_t((total + 32768) / 65536));
            } else {  // no alpha: the colours by weight alone
                out = Color(std::uint8_t((plain[0] + 32768) / 65536),
                            std::uint8_t((plain[1] + 32768) / 65536),
                            std::uint8_t((plain[2] + 32768) / 65536), 0);
            }
        }
        out = blend_reference::Tint(out, call_.options.tint);
        return true;
    }

    void Draw(const Canvas& target) const
    {
        if (call_.options.tint.Alpha() == 0 && target.mode != DrawMode::Copy) return;
        for (int py = 0; py < target.height; ++py)
            for (int px = 0; px < target.width; ++px) {
                Color s;
                if (!Sample(px, py, s)) continue;
                Color& d = target.Row(py)[px];
                d = blend_reference::Put(target.mode, d, s);
            }
    }

private:
    Color At(i64 u, i64 v) const
    {
        if (call_.options.flipX) u = w_ - 1 - u;
        if (call_.options.flipY) v = h_ - 1 - v;
        return source_[std::size_t(u + v * w_)];
    }

    const std::vector<Color>& source_;
    i64 w_, h_;
    Call call_;
    bool valid_ = false;
    i128 c_ = 0, s_ = 0;
};

const double kAngles[] = {0,    90,   180,  270,   360,  450,   -90,  -270, -30,
                          30,   45,   -45,  12.5,  137,  359.9, 1e-7, -720, 1000.25,
                          60.0, 89.9, 90.1, 233.3, -1e6, 1e15,  3600, 7.77, -179.5};
const double kScales[] = {0.3, 0.5, 0.77, 1, 1, 1, 1.5, 2, 3.25, 0.09, 6.5};

// Draws the call and the model into copies of one scribbled image, the
// target a region with a three-pixel guard band, and compares every pixel.
void Check(const Call& call, int tw, int th, const Canvas& sprite, DrawMode mode,
           std::mt19937& random)
{
    Image picture(tw + 6, th + 6);
    Scribble(picture.Canvas(), random);
    Image expected = picture.Copy();
    const std::vector<Color> source = Pixels(sprite);
    Model(source, sprite.width, sprite.height, call)
        .Draw(expected.Canvas().Region(3, 3, tw, th).With(mode));
    const Canvas target = picture.Canvas().Region(3, 3, tw, th).With(mode);
    BlitRotated(target, call.x, call.y, sprite, call.degrees, call.scale, call.options);
    const auto got = Pixels(picture.Canvas()), want = Pixels(expected.Canvas());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i])
            << Describe(call, target, sprite.width, sprite.height) << ": pixel ("
            << i % std::size_t(tw + 6) << ", " << i / std::size_t(tw + 6) << ") of the image";
}

TEST(BlitRotated, MatchesTheDefinitionAtEveryAngleScaleModeAndSampling)
{
    std::mt19937 random(27);
    for (int round = 0; round < 6000; ++round) {
        const int tw = Pick(random, 1, 48), th = Pick(random, 1, 48);
        const int sw = Pick(random, 1, 40), sh = Pick(random, 1, 40);
        Image sprite(sw, sh);
        Scribble(sprite.Canvas(), random);
        Call call{Pick(random, -tw / 2 - 10, tw + tw / 2 + 10),
                  Pick(random, -th / 2 - 10, th + th / 2 + 10),
                  kAngles[Pick(random, 0, int(std::size(kAngles)) - 1)],
                  kScales[Pick(random, 0, int(std::size(kScales)) - 1)],
                  {}};
        call.options.flipX = Pick(random, 0, 1) != 0;
        call.options.flipY = Pick(random, 0, 1) != 0;
        call.options.scale = Pick(random, 0, 5) == 0 ? 2 : 1;
        call.options.tint = TintOf(random, 3);
        call.options.smooth = Pick(random, 0, 2) == 0;
        Check(call, tw, th, sprite.Canvas(), kModes[Pick(random, 0, 3)], random);
        if (HasFatalFailure()) return;
    }
}

// Positions at the ends of int, scales from 1e-300 to 1e300 and angles that
// draw nothing: each call costs what its few target pixels cost.
TEST(BlitRotated, ExtremeIntsScalesAndAnglesMatchTheDefinition)
{
    const int kPositions[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, -(1 << 30), 1 << 30,
                              -5,      0,           7};
    const double kExtremeScales[] = {1e9,    1e-9,   0,    -1,  kNaN,  kInf, -kInf, 1e300,
                                     1e-300, 4e-324, 1e-5, 1e5, 2.5e8, 3e-5, 1};
    const double kExtremeAngles[] = {0, 30, 90, -135, 1e300, -1e300, kNaN, kInf, -kInf, 4e-324};
    std::mt19937 random(8);
    Image sprite(7, 4);
    Scribble(sprite.Canvas(), random);
    for (int i = 0; i < 9; ++i)
        for (const double scale : kExtremeScales)
            for (const double degrees : kExtremeAngles)
                for (const bool smooth : {false, true}) {
                    Call call{kPositions[i], kPositions[(i + 3) % 9], degrees, scale, {}};
                    call.options.smooth = smooth;
                    Check(call, 9, 6, sprite.Canvas(), DrawMode::Copy, random);
                    if (HasFatalFailure()) return;
                }
    // The integer scale of the options multiplies, at its ends too.
    for (const int factor : {INT_MAX, 1 << 20, 0, -1, INT_MIN})
        for (const double scale : {1.0, 1e-3, 1e-9}) {
            Call call{4, 3, 45, scale, {}};
            call.options.scale = factor;
            Check(call, 9, 6, sprite.Canvas(), DrawMode::Blend, random);
            if (HasFatalFailure()) return;
        }
}

// The turned source of w x h at 90 degrees: width h, height w.
Image QuarterTurn(const Canvas& source)
{
    Image out(source.height, source.width);
    for (int j = 0; j < source.width; ++j)
        for (int i = 0; i < source.height; ++i)
            out.Pixels()[i + j * source.height] = source.Row(source.height - 1 - i)[j];
    return out;
}

// 0 degrees at an integer scale is Blit at that scale, 180 is Blit with
// both flips, 90 and 270 are Blit of the quarter-turned source; smooth at 0
// degrees and scale 1 is the plain Blit too. Sides even, so that the turned
// source lies on the pixel grid.
TEST(BlitRotated, SpecialAnglesAreBlits)
{
    std::mt19937 random(90);
    for (int round = 0; round < 4000; ++round) {
        const int n = Pick(random, 0, 3) == 0 ? Pick(random, 2, 7) : 1;
        const int w = Pick(random, 1, 20) * (n % 2 == 0 ? 1 : 2),
                  h = Pick(random, 1, 20) * (n % 2 == 0 ? 1 : 2);
        Image sprite(w, h);
        Scribble(sprite.Canvas(), random);
        const int tw = Pick(random, 1, 40), th = Pick(random, 1, 40);
        const DrawMode mode = kModes[Pick(random, 0, 3)];
        Image picture(tw, th);
        Scribble(picture.Canvas(), random);
        Image expected = picture.Copy();
        const int x = Pick(random, -30, tw + 30), y = Pick(random, -30, th + 30);
        BlitOptions o;
        o.flipX = Pick(random, 0, 1) != 0;
        o.flipY = Pick(random, 0, 1) != 0;
        o.tint = TintOf(random, 3);
        BlitOptions blit = o;
        blit.scale = n;
        const int turn = Pick(random, 0, 3);
        const bool byOptions = Pick(random, 0, 1) != 0;  // the scale in the options instead
        const double degrees = 90.0 * turn + 360.0 * Pick(random, -2, 2);
        BlitOptions rotated = o;
        rotated.scale = byOptions ? n : 1;
        rotated.smooth = n == 1 && Pick(random, 0, 1) != 0;
        BlitRotated(picture.Canvas().With(mode), x, y, sprite.Canvas(), degrees,
                    byOptions ? 1.0 : double(n), rotated);
        if (turn % 2 == 0) {
            if (turn == 2) {
                blit.flipX = !blit.flipX;
                blit.flipY = !blit.flipY;
            }
            Blit(expected.Canvas().With(mode), x - w * n / 2, y - h * n / 2, sprite.Canvas(), blit);
        } else {
            // The flips apply to the source before it turns.
            Image flipped(w, h);
            BlitOptions flips;
            flips.flipX = o.flipX;
            flips.flipY = o.flipY;
            Blit(flipped.Canvas(), 0, 0, sprite.Canvas(), flips);
            Image turned = QuarterTurn(flipped.Canvas());
            if (turn == 3)
                turned = [&] {
                    Image back(h, w);
                    Blit(back.Canvas(), 0, 0, turned.Canvas(), {true, true, 1, Color(0xFFFFFFFFu)});
                    return back;
                }();
            blit.flipX = blit.flipY = false;
            Blit(expected.Canvas().With(mode), x - h * n / 2, y - w * n / 2, turned.Canvas(), blit);
        }
        const auto got = Pixels(picture.Canvas()), want = Pixels(expected.Canvas());
        std::size_t i = 0;
        while (i < got.size() && got[i] == want[i]) ++i;
        if (i < got.size())
            FAIL() << "pixel " << i % std::size_t(tw) << ", " << i / std::size_t(tw) << ": "
                   << got[i].argb << " not " << want[i].argb << ", turn " << turn << " scale " << n
                   << (byOptions ? " in the options" : "") << (rotated.smooth ? " smooth" : "")
                   << " source " << w << "x" << h << " at (" << x << ", " << y << ") mode "
                   << int(mode);
    }
}

// A power-of-two scale is exact at any size; 10 x 6 at (20, 20) covers x
// 15..24 and y 17..22.
TEST(BlitRotated, ExactPlacesAndLargeSpritesAtPowerOfTwoScales)
{
    Image sprite(10, 6), picture(40, 40);
    Clear(sprite.Canvas(), colors::red);
    BlitRotated(picture.Canvas(), 20, 20, sprite.Canvas(), 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(picture.Pixels()[x + 40 * y],
                      x >= 15 && x <= 24 && y >= 17 && y <= 22 ? colors::red : Color(0))
                << x << ", " << y;

    std::mt19937 random(3);
    Image big(600, 500);
    Scribble(big.Canvas(), random);
    for (const int n : {1, 2, 4}) {
        Image got(700, 700), want(700, 700);
        BlitRotated(got.Canvas(), 350, 350, big.Canvas(), 180, n);
        Blit(want.Canvas(), 350 - 300 * n, 350 - 250 * n, big.Canvas(),
             {true, true, n, Color(0xFFFFFFFFu)});
        ASSERT_EQ(Pixels(got.Canvas()), Pixels(want.Canvas())) << "scale " << n;
    }
}

// Through Add, a source of (1, 1, 1) adds one to each pixel it writes: no
// pixel may reach two, and the pixels written are the model's.
TEST(BlitRotated, WritesEachPixelOnce)
{
    std::mt19937 random(1);
    for (int round = 0; round < 600; ++round) {
        const int sw = Pick(random, 1, 60), sh = Pick(random, 1, 60);
        Image sprite(sw, sh), picture(160, 140);
        Clear(sprite.Canvas(), Color(1, 1, 1, 255));
        Clear(picture.Canvas(), Color(0, 0, 0, 255));
        Call call{Pick(random, -40, 200),
                  Pick(random, -40, 180),
                  std::uniform_real_distribution<double>(-400, 400)(random),
                  std::uniform_real_distribution<double>(0.2, 3.5)(random),
                  {}};
        call.options.smooth = Pick(random, 0, 1) != 0;
        BlitRotated(picture.Canvas().With(DrawMode::Add), call.x, call.y, sprite.Canvas(),
                    call.degrees, call.scale, call.options);
        const std::vector<Color> source = Pixels(sprite.Canvas());
        const Model model(source, sw, sh, call);
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 160; ++x) {
                const Color p = picture.Pixels()[x + 160 * y];
                Color s;
                const bool covered = model.Sample(x, y, s) && s.Alpha() != 0;
                ASSERT_LE(p.Red(), 1) << Describe(call, picture.Canvas(), sw, sh);
                if (!call.options.smooth) {
                    ASSERT_EQ(p.Red(), covered ? 1 : 0)
                        << Describe(call, picture.Canvas(), sw, sh) << " at " << x << ", " << y;
                }
            }
    }
}

// Smooth sampling of one colour: every written pixel keeps its red, green
// and blue exactly (no dark fringe), the alpha never grows, and the pixels
// whose four neighbours all lie inside keep the alpha too; the fringe fades
// past the nearest sampling's edge and never beyond one pixel of it.
TEST(BlitRotated, SmoothKeepsAUniformColourAndFadesTheEdge)
{
    std::mt19937 random(4);
    for (int round = 0; round < 500; ++round) {
        const int sw = Pick(random, 2, 40), sh = Pick(random, 2, 40);
        const Color colour = Color(std::uint8_t(random()), std::uint8_t(random()),
                                   std::uint8_t(random()), std::uint8_t(Pick(random, 1, 255)));
        Image sprite(sw, sh), smooth(120, 120), nearest(120, 120);
        Clear(sprite.Canvas(), colour);
        const Color sentinel(0x00010203u);
        Clear(smooth.Canvas(), sentinel);
        Clear(nearest.Canvas(), sentinel);
        Call call{Pick(random, 30, 90),
                  Pick(random, 30, 90),
                  std::uniform_real_distribution<double>(-360, 360)(random),
                  std::uniform_real_distribution<double>(0.3, 2.5)(random),
                  {}};
        BlitRotated(nearest.Canvas(), call.x, call.y, sprite.Canvas(), call.degrees, call.scale);
        const std::vector<Color> source = Pixels(sprite.Canvas());
        const Model inside(source, sw, sh, call);
        call.options.smooth = true;
        BlitRotated(smooth.Canvas(), call.x, call.y, sprite.Canvas(), call.degrees, call.scale,
                    call.options);
        int inner = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                const Color p = smooth.Pixels()[x + 120 * y], q = nearest.Pixels()[x + 120 * y];
                const auto where = [&] {
                    return Describe(call, smooth.Canvas(), sw, sh) + " at " + std::to_string(x) +
                           ", " + std::to_string(y);
                };
                if (q != sentinel) {
                    ASSERT_NE(p, sentinel) << where();
                }
                if (p == sentinel || p.Alpha() == 0) continue;
                ASSERT_EQ(p.argb & 0xFFFFFFu, colour.argb & 0xFFFFFFu) << where();
                ASSERT_LE(p.Alpha(), colour.Alpha()) << where();
                // Within half a source pixel of a nearest pixel: scale / 2
                // target pixels across an edge, 0.71 scale at a corner.
                const int reach = 1 + int(call.scale);
                const auto in = [&](int nx, int ny) {
                    return nx >= 0 && ny >= 0 && nx < 120 && ny < 120 &&
                           nearest.Pixels()[nx + 120 * ny] != sentinel;
                };
                bool near = q != sentinel, all = true;
                for (int dy = -reach; dy <= reach && !near; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx) near = near || in(x + dx, y + dy);
                ASSERT_TRUE(near) << where();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) all = all && in(x + dx, y + dy);
                // Deep inside (and at scales where a target pixel is at most
                // one source pixel wide), the alpha is the source's.
                if (all && call.scale >= 1) {
                    ++inner;
                    Color s;
                    bool deep = true;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            deep = deep && inside.Sample(x + dx, y + dy, s);
                    if (deep) {
                        ASSERT_EQ(p, colour) << where();
                    }
                }
            }
        if (call.scale >= 1 && sw > 4 && sh > 4) {
            EXPECT_GT(inner, 0);
        }
    }
}

// Opaque source on the grid, turned by a whole quarter: smooth and nearest
// agree; half a pixel off the grid, smooth averages two neighbours.
TEST(BlitRotated, SmoothOnAndOffTheGrid)
{
    Image sprite(2, 2), picture(8, 8);
    sprite.Pixels()[0] = Color(0, 0, 0);
    sprite.Pixels()[1] = Color(200, 100, 50);
    sprite.Pixels()[2] = Color(0, 0, 0);
    sprite.Pixels()[3] = Color(200, 100, 50);
    BlitOptions smooth;
    smooth.smooth = true;
    BlitRotated(picture.Canvas(), 4, 4, sprite.Canvas(), 90, 1, smooth);
    EXPECT_EQ(picture.Pixels()[3 + 3 * 8], Color(0, 0, 0));
    EXPECT_EQ(picture.Pixels()[4 + 3 * 8], Color(0, 0, 0));
    EXPECT_EQ(picture.Pixels()[3 + 4 * 8], Color(200, 100, 50));
    EXPECT_EQ(picture.Pixels()[4 + 4 * 8], Color(200, 100, 50));
    // Three columns at an integer point: their centres lie halfway between
    // the target's.
    Image three(3, 2), row(8, 2);
    for (int y = 0; y < 2; ++y) {
        three.Canvas().Row(y)[0] = Color(0, 0, 0);
        three.Canvas().Row(y)[1] = Color(100, 100, 100);
        three.Canvas().Row(y)[2] = Color(200, 200, 200);
    }
    BlitRotated(row.Canvas(), 4, 1, three.Canvas(), 0, 1, smooth);
    EXPECT_EQ(row.Pixels()[1], Color(0));
    EXPECT_EQ(row.Pixels()[2], Color(0, 0, 0, 128));
    EXPECT_EQ(row.Pixels()[3], Color(50, 50, 50));
    EXPECT_EQ(row.Pixels()[4], Color(150, 150, 150));
    EXPECT_EQ(row.Pixels()[5], Color(200, 200, 200, 128));
}

// Cells of one sheet: a turned cell drawn into another cell is as if from a
// copy; a target that shares pixels with the source is left alone.
TEST(BlitRotated, PartsOfOneImage)
{
    std::mt19937 random(6);
    Image sheet(40, 20);
    Scribble(sheet.Canvas(), random);
    const Canvas left = sheet.Canvas().Region(0, 0, 20, 20),
                 right = sheet.Canvas().Region(20, 0, 20, 20);
    Image expected = sheet.Copy();
    const Image cell = [&] {
        Image copy(20, 20);
        Blit(copy.Canvas(), 0, 0, left);
        return copy;
    }();
    BlitRotated(expected.Canvas().Region(20, 0, 20, 20), 10, 10, cell.Canvas(), 33, 0.8);
    BlitRotated(right, 10, 10, left, 33, 0.8);
    EXPECT_EQ(Pixels(sheet.Canvas()), Pixels(expected.Canvas()));
    const Image before = sheet.Copy();
    BlitRotated(sheet.Canvas(), 20, 10, left, 33, 0.8);
    BlitRotated(sheet.Canvas().Region(10, 0, 20, 20), 10, 10, left, 33, 0.8);
    // A source that shares only the target's last row.
    BlitRotated(sheet.Canvas().Region(0, 0, 40, 10), 20, 5, sheet.Canvas().Region(0, 9, 20, 11), 33,
                0.8);
    EXPECT_EQ(Pixels(sheet.Canvas()), Pixels(before.Canvas()));
}

// The form without a canvas draws into the screen's buffer; empty canvases
// on either side draw nothing.
TEST(BlitRotated, TheScreenFormAndEmptyCanvases)
{
    std::mt19937 random(2);
    Image sprite(9, 5), buffer(30, 20), expected(30, 20);
    Scribble(sprite.Canvas(), random);
    screen.width = 30;
    screen.height = 20;
    screen.pixels = buffer.Pixels();
    BlitOptions o;
    o.smooth = true;
    BlitRotated(15, 10, sprite.Canvas(), 71, 1.7, o);
    BlitRotated(expected.Canvas(), 15, 10, sprite.Canvas(), 71, 1.7, o);
    screen.pixels = nullptr;
    EXPECT_EQ(Pixels(buffer.Canvas()), Pixels(expected.Canvas()));
    BlitRotated(Canvas{}, 0, 0, sprite.Canvas(), 10);
    BlitRotated(buffer.Canvas(), 0, 0, Canvas{}, 10);
    BlitRotated(buffer.Canvas(), 0, 0, Image(0, 4).Canvas(), 10);
    EXPECT_EQ(Pixels(buffer.Canvas()), Pixels(expected.Canvas()));
}

}  // namespace
