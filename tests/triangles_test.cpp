// FillTriangle and DrawTriangles of display/triangles.h against the rule
// evaluated pixel by pixel in 128 bits: random triangles in every mode with
// and without a texture, slivers, huge and dropped corners, texel-aligned
// quads, whole-number corners against the integer FillTriangle, shared edges,
// and the bad input (null and short lists, indices out of range, an empty
// texture, a clip off the target). Every target sits inside a guard band.
#include "display/blit.h"
#include "display/raster.h"
#include "display/triangles.h"
#include "tests/support/blend_reference.h"
#include "tests/support/guarded_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

const Color kGuard(0xFF00FF00u);
const DrawMode kModes[] = {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add};

// ---- The model: the header's rule, pixel by pixel ----

i128 Floor(i128 n, i128 d) { return n / d - (n % d < 0 ? 1 : 0); }

bool Position(float f, i128& out)
{
    if (!std::isfinite(f) || std::fabs(double(f)) > 1048576.0) return false;
    const double d = double(f) * 256.0;
    out = i128(d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
    return true;
}

bool TexCoord(float t, int size, i128& out)
{
    if (!std::isfinite(t)) return false;
    double d = double(t) * double(size) * 256.0;
    d = std::max(-2147483648.0, std::min(2147483648.0, d));
    out = i128(d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
    return true;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<Color> pixels;
};

// Draws one triangle into `picture` by the rule, every pixel of the clip
// looked at on its own.
void ModelTriangle(Picture& picture, DrawMode mode, const Vertex (&corner)[3],
                   const Picture* texture, TextureEdge edge, Rect clip)
{
    if (texture && (texture->width <= 0 || texture->height <= 0)) return;
    i128 x[3], y[3], u[3] = {}, v[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!Position(corner[i].x, x[i]) || !Position(corner[i].y, y[i])) return;
        if (texture && (!TexCoord(corner[i].u, texture->width, u[i]) ||
                        !TexCoord(corner[i].v, texture->height, v[i])))
            return;
    }
    const i128 signedArea = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (signedArea == 0) return;
    const int s = signedArea > 0 ? 1 : -1;
    const i128 area = signedArea * s;
    clip = clip.Intersection(Rect{0, 0, picture.width, picture.height});
    for (int py = clip.y; py < clip.Bottom(); ++py)
        for (int px = clip.x; px < clip.Right(); ++px) {
            const i128 cx = 256 * i128(px) + 128, cy = 256 * i128(py) + 128;
            i128 w[3];
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const int a = (i + 1) % 3, b = (i + 2) % 3;
                const i128 dx = (x[b] - x[a]) * s, dy = (y[b] - y[a]) * s;
                w[i] = dx * (cy - y[a]) - dy * (cx - x[a]);
                // The triangle to the edge's right (dy < 0) or below it.
                const bool leftOrTop = dy < 0 || (dy == 0 && dx > 0);
                if (w[i] < 0 || (w[i] == 0 && !leftOrTop)) inside = false;
            }
            if (!inside) continue;
            const auto mix = [&](const i128(&c)[3]) {
                return Floor(w[0] * c[0] + w[1] * c[1] + w[2] * c[2] + area / 2, area);
            };
            std::uint32_t word = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                i128 c[3];
                for (int i = 0; i < 3; ++i) c[i] = (corner[i].color.argb >> shift) & 0xFF;
                word |= std::uint32_t(mix(c)) << shift;
            }
            Color colour(word);
            if (texture) {
                const auto place = [&](i128 q, int size) {
                    i128 t = Floor(q, 256);
                    if (edge == TextureEdge::Repeat) return int(((t % size) + size) % size);
                    return int(t < 0 ? 0 : t >= size ? size - 1 : t);
                };
                const Color texel = texture->pixels[std::size_t(place(mix(v), texture->height)) *
                                                        std::size_t(texture->width) +
                                                    std::size_t(place(mix(u), texture->width))];
                colour = blend_reference::Tint(texel, colour);
            }
            Color& d =
                picture.pixels[std::size_t(py) * std::size_t(picture.width) + std::size_t(px)];
            d = blend_reference::Put(mode, d, colour);
        }
}

// ---- Fixtures ----

// cppcheck-suppress constParameter ; drawing numbers changes the generator
Picture RandomPicture(int w, int h, std::mt19937& random)
{
    Picture p{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        std::uint32_t word = std::uint32_t(random());
        if (word % 4 == 0) word &= 0x00FFFFFFu;
        if (word % 4 == 1) word |= 0xFF000000u;
        p.pixels.emplace_back(word);
    }
    return p;
}

Canvas CanvasOf(Picture& p) { return Canvas{p.pixels.data(), p.width, p.height, p.width}; }

// A target with a guard band holding `start`.
struct Target {
    GuardedCanvas canvas;
    explicit Target(const Picture& start) : canvas(start.width, start.height, Color(), kGuard)
    {
        for (int y = 0; y < start.height; ++y)
            for (int x = 0; x < start.width; ++x)
                canvas.At(x, y) =
                    start.pixels[std::size_t(y) * std::size_t(start.width) + std::size_t(x)];
    }
    // "" when the canvas holds `expected` and its guard is intact; else the
    // first difference.
    std::string Differs(const Picture& expected)
    {
        if (!canvas.GuardIntact()) return "guard band written";
        for (int y = 0; y < expected.height; ++y)
            for (int x = 0; x < expected.width; ++x) {
                const Color want =
                    expected.pixels[std::size_t(y) * std::size_t(expected.width) + std::size_t(x)];
                if (canvas.At(x, y) != want)
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           std::to_string(canvas.At(x, y).argb) + ", the rule gives " +
                           std::to_string(want.argb);
            }
        return "";
    }
};

// cppcheck-suppress constParameter ; drawing numbers changes the generator
Color RandomColour(std::mt19937& random, bool opaque)
{
    std::uint32_t word = std::uint32_t(random());
    return Color(opaque ? word | 0xFF000000u : word);
}

std::string Describe(const Vertex (&t)[3])
{
    std::string s;
    for (const Vertex& v : t)
        s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + " uv " + std::to_string(v.u) +
             ", " + std::to_string(v.v) + ") ";
    return s;
}

// ---- Cases ----

// How a family of cases places its corners.
struct Family {
    const char* name;
    Vertex (*make)(std::mt19937&, int i);
};

float Uniform(std::mt19937& random, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

Vertex Spread(std::mt19937& r, int)
{
    return {Uniform(r, -20, 80), Uniform(r, -20, 60), Uniform(r, -0.5f, 1.5f),
            Uniform(r, -0.5f, 1.5f)};
}
// On the 1/256 grid near each other: long thin slivers and exact ties.
Vertex Sliver(std::mt19937& r, int i)
{
    const float base = float(int(r() % 60)) + float(int(r() % 256)) / 256;
    return {i == 1 ? base + float(int(r() % 5)) / 256 : Uniform(r, -5, 65),
            float(int(r() % 50)) + float(int(r() % 4)) * 0.125f, Uniform(r, 0, 1),
            Uniform(r, 0, 1)};
}
// Far past the canvas, up to the ±2^20 limit (and a few beyond it).
Vertex Huge(std::mt19937& r, int)
{
    const float far[] = {-1048576.0f, 1048576.0f, 1048577.0f, -300000.5f, 524288.25f, 30.5f, 10.0f};
    return {far[r() % 7], far[r() % 7], Uniform(r, -3, 3), Uniform(r, -3, 3)};
}
// Small, within a pixel or two, on quarter pixels: the rule's edge cases.
Vertex Tiny(std::mt19937& r, int)
{
    return {float(int(r() % 24)) * 0.5f + 20, float(int(r() % 24)) * 0.5f + 10, Uniform(r, 0, 1),
            Uniform(r, 0, 1)};
}

const Family kFamilies[] = {{"spread", Spread}, {"sliver", Sliver}, {"huge", Huge}, {"tiny", Tiny}};

TEST(Triangles, EveryPixelIsTheRulesInEveryModeAndFamily)
{
    std::mt19937 random(41);
    Picture texture = RandomPicture(13, 7, random);
    texture.pixels[0] = Color(0xFFFFFFFFu);  // a UI atlas's white pixel
    const Canvas textureCanvas = CanvasOf(texture);
    for (const Family& family : kFamilies)
        for (int round = 0; round < 300; ++round) {
            const DrawMode mode = kModes[round % 4];
            const bool textured = round % 3 != 0;
            const TextureEdge edge = round % 2 ? TextureEdge::Repeat : TextureEdge::Clamp;
            const bool flat = round % 5 == 0;
            Vertex t[3];
            const Color one = RandomColour(random, round % 7 == 0);
            for (int i = 0; i < 3; ++i) {
                t[i] = family.make(random, i);
                t[i].color = flat ? one : RandomColour(random, round % 7 == 0);
            }
            if (round % 11 == 0)
                for (Vertex& v : t) v.color = colors::white;
            if (round % 13 == 0)  // one texel throughout, the white one every other time
                for (Vertex& v : t) {
                    v.u = round % 26 == 0 ? 0 : t[0].u;
                    v.v = round % 26 == 0 ? 0 : t[0].v;
                }
            Picture expected = RandomPicture(61, 43, random);
            Target target(expected);
            const Rect clip = round % 4 == 3 ? Rect{int(random() % 30), int(random() % 20), 25, 17}
                                             : Rect{0, 0, 61, 43};
            ModelTriangle(expected, mode, t, textured ? &texture : nullptr, edge, clip);
            DrawTriangles(target.canvas.Get(mode), t, 3, static_cast<const int*>(nullptr), 0,
                          textured ? &textureCanvas : nullptr, clip, edge);
            ASSERT_EQ(target.Differs(expected), "")
                << family.name << " round " << round << ": " << Describe(t);
        }
}

// Slivers a 256th of a pixel thin with texture coordinates far apart: the
// value at the box's corner, outside the sliver, is huge, so the rows start
// from the formula; and a long shallow one whose box the clip cuts.
TEST(Triangles, SteepSliversAndCutBoxesAreTheRules)
{
    std::mt19937 random(5);
    Picture texture = RandomPicture(13, 7, random);
    const Canvas textureCanvas = CanvasOf(texture);
    const float e = 1.0f / 256;
    const Vertex slivers[][3] = {
        {{0.5f, 0, -1e6f, 0}, {40.5f, 40, -1e6f, 1}, {40.5f + e, 40, 1e6f, 0.5f}},
        {{3, 2.5f, 0, -5e5f}, {60, 30.5f, 1, -5e5f}, {60, 30.5f + e, 0.25f, 5e5f}},
        {{-1e6f, 10.5f, 0, 0, colors::red},
         {1e6f, 20.5f, 1, 1, colors::blue},
         {1e6f, 20.5f + e, 1, 0, colors::green}},
        {{0.5f, 42.5f, -1e6f, 3, colors::white},
         {60.5f, 0.5f, -1e6f, 7, colors::red},
         {60.5f + e, 0.5f + e, 1e6f, -2, colors::white}},
        {{0.5f, 42.5f, -1e6f, 3}, {60.5f, 0.5f, 1e6f, 7}, {60.5f - e, 0.5f - e, 1e6f, -2}},
    };
    for (const auto& t : slivers)
        for (const Rect clip : {Rect{0, 0, 61, 43}, Rect{20, 5, 9, 30}})
            for (const TextureEdge edge : {TextureEdge::Clamp, TextureEdge::Repeat}) {
                Picture expected = RandomPicture(61, 43, random);
                Target target(expected);
                ModelTriangle(expected, DrawMode::Copy, t, &texture, edge, clip);
                DrawTriangles(target.canvas.Get(), t, 3, static_cast<const int*>(nullptr), 0,
                              &textureCanvas, clip, edge);
                ASSERT_EQ(target.Differs(expected), "") << Describe(t);
            }
}

// Quads of whole pixels with UVs on texel edges take the texel-run path:
// the same as the rule, and as a tinted Blit, also partly off the texture.
TEST(Triangles, TexelAlignedQuadsAreBlitsAndTheRule)
{
    std::mt19937 random(7);
    Picture texture = RandomPicture(16, 9, random);
    const Canvas textureCanvas = CanvasOf(texture);
    for (int round = 0; round < 200; ++round) {
        const DrawMode mode = kModes[round % 4];
        const int x0 = int(random() % 70) - 20, y0 = int(random() % 50) - 15;
        const Color tint = round % 3 ? RandomColour(random, false) : colors::white;
        const bool onTexture = round % 2 == 0;  // else UVs past its edges: clamped
        const float u1 = onTexture ? 1 : 1.5f, v1 = onTexture ? 1 : 2;
        const int w = onTexture ? 16 : 24, h = onTexture ? 9 : 18;
        const Vertex q[4] = {{float(x0), float(y0), 0, 0, tint},
                             {float(x0 + w), float(y0), u1, 0, tint},
                             {float(x0 + w), float(y0 + h), u1, v1, tint},
                             {float(x0), float(y0 + h), 0, v1, tint}};
        const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        Picture expected = RandomPicture(50, 40, random);
        Target target(expected);
        const Vertex first[3] = {q[0], q[1], q[2]}, second[3] = {q[0], q[2], q[3]};
        ModelTriangle(expected, mode, first, &texture, TextureEdge::Clamp, Rect{0, 0, 50, 40});
        ModelTriangle(expected, mode, second, &texture, TextureEdge::Clamp, Rect{0, 0, 50, 40});
        EXPECT_EQ(DrawTriangles(target.canvas.Get(mode), q, 4, quad, 6, &textureCanvas,
                                Rect{0, 0, 50, 40}),
                  0);
        ASSERT_EQ(target.Differs(expected), "") << "round " << round;
        if (onTexture) {
            const Picture start = RandomPicture(50, 40, random);
            Target blitted(start), drawn(start);
            BlitOptions options;
            options.tint = tint;
            Blit(blitted.canvas.Get(mode), x0, y0, textureCanvas, options);
            DrawTriangles(drawn.canvas.Get(mode), q, 4, quad, 6, &textureCanvas,
                          Rect{0, 0, 50, 40});
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ(drawn.canvas.At(x, y), blitted.canvas.At(x, y))
                        << "round " << round << " at " << x << ", " << y;
        }
    }
}

// Whole-number corners cover what the integer FillTriangle covers, also
// far off the canvas: in one colour (which takes FillTriangle's own rows)
// and with a colour at each corner (the interpolating rows), compared as
// the pixels written.
TEST(Triangles, WholeNumberCornersCoverWhatFillTriangleCovers)
{
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        const int span = round % 3 == 0 ? 2000000 : round % 3 == 1 ? 90 : 12;
        int c[6];
        for (int& v : c)
            v = int(random() % unsigned(span)) - span / (span > 100 ? 2 : 3);  // within 2^20
        GuardedCanvas flat(40, 30, colors::transparent, kGuard),
            shaded(40, 30, colors::transparent, kGuard),
            theirs(40, 30, colors::transparent, kGuard);
        Vertex t[3] = {
            {float(c[0]), float(c[1])}, {float(c[2]), float(c[3])}, {float(c[4]), float(c[5])}};
        FillTriangle(flat.Get(), t[0], t[1], t[2]);
        t[0].color = colors::red;
        t[1].color = colors::green;
        t[2].color = colors::blue;
        FillTriangle(shaded.Get(), t[0], t[1], t[2]);
        FillTriangle(theirs.Get(), c[0], c[1], c[2], c[3], c[4], c[5], colors::white);
        ASSERT_TRUE(flat.GuardIntact() && shaded.GuardIntact());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool want = theirs.At(x, y) != colors::transparent;
                ASSERT_EQ(flat.At(x, y) != colors::transparent, want)
                    << Describe(t) << " at " << x << ", " << y;
                ASSERT_EQ(shaded.At(x, y) != colors::transparent, want)
                    << Describe(t) << " at " << x << ", " << y;
            }
    }
}

// Fans around a point and quads cut on a diagonal, corners anywhere on the
// 1/256 grid: each pixel is written at most once (Add of one red a write).
TEST(Triangles, SharedEdgesAreNeverDrawnTwice)
{
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        GuardedCanvas canvas(48, 48, colors::black, kGuard);
        const int spokes = 4 + int(random() % 9);  // no gap of half a turn
        std::vector<Vertex> fan;
        const float cx = Uniform(random, 10, 38), cy = Uniform(random, 10, 38);
        fan.push_back({cx, cy, 0, 0, Color(1, 0, 0, 255)});
        for (int i = 0; i < spokes; ++i) {
            const double angle = 6.283185307179586 * (i + Uniform(random, 0, 0.8f)) / spokes;
            const float r = round % 2 ? Uniform(random, 3, 40) : float(2 + int(random() % 30));
            fan.push_back({float(int((cx + r * float(std::cos(angle))) * 256)) / 256,
                           float(int((cy + r * float(std::sin(angle))) * 4)) / 4, 0, 0,
                           Color(1, 0, 0, 255)});
        }
        std::vector<int> indices;
        for (int i = 0; i < spokes; ++i) {
            indices.push_back(0);
            indices.push_back(1 + i);
            indices.push_back(1 + (i + 1) % spokes);
        }
        DrawTriangles(canvas.Get(DrawMode::Add), fan.data(), int(fan.size()), indices.data(),
                      int(indices.size()), nullptr, Rect{0, 0, 48, 48});
        ASSERT_TRUE(canvas.GuardIntact());
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) ASSERT_LE(canvas.At(x, y).Red(), 1) << "round " << round;
    }
}

// A corner that is not finite or beyond ±2^20 drops its triangle; so does
// a texture coordinate that is not finite, when there is a texture.
TEST(Triangles, CornersAndCoordinatesThatAreNotNumbersDropTheTriangle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {nan, inf, -inf, 1048576.5f, -2e9f, 1e30f};
    Color one[4] = {colors::white, colors::white, colors::white, colors::white};
    const Canvas texture{one, 2, 2, 2};
    for (const float b : bad)
        for (int place = 0; place < 8; ++place) {
            GuardedCanvas canvas(20, 20, colors::black, kGuard);
            Vertex t[3] = {{1, 1}, {19, 2}, {3, 18}};
            float* fields[8] = {&t[0].x, &t[0].y, &t[1].x, &t[2].y,
                                &t[0].u, &t[1].v, &t[2].u, &t[2].v};
            *fields[place] = b;
            const bool position = place < 4;
            const bool finiteCoordinate = std::isfinite(b);
            FillTriangle(canvas.Get(), t[0], t[1], t[2], &texture);
            int drawn = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) drawn += canvas.At(x, y) != colors::black;
            EXPECT_TRUE(canvas.GuardIntact());
            if (position || !finiteCoordinate)
                EXPECT_EQ(drawn, 0) << b << " in field " << place;
            else
                EXPECT_GT(drawn, 0) << b << " in field " << place;  // a huge UV is cut, not dropped
        }
    // Without a texture its coordinates are not looked at.
    GuardedCanvas canvas(20, 20, colors::black, kGuard);
    FillTriangle(canvas.Get(), {1, 1, nan, inf}, {19, 2, nan, nan}, {3, 18, -inf, 0});
    EXPECT_EQ(canvas.At(5, 5), colors::white);
}

TEST(Triangles, BadListsTexturesAndClipsAreDefined)
{
    const Vertex three[3] = {{0, 0}, {20, 0}, {0, 20}};
    const Vertex five[5] = {{0, 0}, {20, 0}, {0, 20}, {20, 20}, {5, 5}};
    struct Case {
        const char* what;
        const Vertex* vertices;
        int vertexCount;
        std::vector<int> indices;  // empty: none (null)
        int indexCount;
        Rect clip;
        int skipped;
        int drawn;  // pixels
    };
    const Rect all{0, 0, 20, 20};
    const Case cases[] = {
        {"null vertices", nullptr, 3, {}, 0, all, 0, 0},
        {"no vertices", three, 0, {}, 0, all, 0, 0},
        {"negative count", three, -3, {}, 0, all, 0, 0},
        {"every three", five, 5, {}, 0, all, 0, 190},  // the last two left out
        {"a short index list", five, 5, {0, 1, 2, 3, 1}, 5, all, 0, 190},
        {"index count 0", five, 5, {0, 1, 2}, 0, all, 0, 0},
        {"index count negative", five, 5, {0, 1, 2}, -6, all, 0, 0},
        {"an index past the end", five, 5, {0, 1, 5, 0, 1, 2}, 6, all, 1, 190},
        {"a negative index", five, 5, {-1, 1, 2, 3, 2, 1}, 6, all, 1, 210},
        {"a huge index", five, 5, {0, 1, 2, 2147483647, 0, 1}, 6, all, 1, 190},
        {"a clip off the target", three, 3, {}, 0, Rect{20, 0, 5, 5}, 0, 0},
        {"a clip across it", three, 3, {}, 0, Rect{-5, -5, 10, 10}, 0, 25},
        {"an empty clip", three, 3, {0, 1, 2, 0, 1, 9}, 6, Rect{0, 0, 0, 20}, 1, 0},
    };
    for (const Case& c : cases) {
        GuardedCanvas canvas(20, 20, colors::black, kGuard);
        const int skipped = DrawTriangles(canvas.Get(), c.vertices, c.vertexCount,
                                          c.indices.empty() ? nullptr : c.indices.data(),
                                          c.indexCount, nullptr, c.clip);
        int drawn = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) drawn += canvas.At(x, y) != colors::black;
        EXPECT_TRUE(canvas.GuardIntact()) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
        EXPECT_EQ(drawn, c.drawn) << c.what;
    }

    // An empty texture, or one sharing the target's pixels, draws nothing.
    GuardedCanvas canvas(20, 20, colors::black, kGuard);
    const Canvas empty{nullptr, 0, 0, 0};
    Color pixel = colors::red;
    const Canvas zeroWide{&pixel, 0, 1, 1};
    FillTriangle(canvas.Get(), three[0], three[1], three[2], &empty);
    FillTriangle(canvas.Get(), three[0], three[1], three[2], &zeroWide);
    const Canvas self = canvas.Get().Region(10, 10, 5, 5);
    FillTriangle(canvas.Get(), three[0], three[1], three[2], &self);
    FillTriangle(Canvas{}, three[0], three[1], three[2]);  // an empty target
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.At(x, y), colors::black);
}

}  // namespace
