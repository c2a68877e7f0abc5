// Offset canvases: every drawing call made through canvas.Offset(l, t) writes
// exactly the pixels the same call writes on the plain canvas at the shifted
// coordinates, for offsets and coordinates up to the ints' ends, composed
// offsets too; where a shifted coordinate would not fit an int nothing at all
// is written (FillRect: exactly its pixels all the same). The shifted call is the model: each
// primitive's own tests check its pixels.
#include "display/blit.h"
#include "display/ellipse.h"
#include "display/flood_fill.h"
#include "display/line_aa.h"
#include "display/polygon.h"
#include "display/raster.h"
#include "display/text.h"
#include "display/triangles.h"
#include "tests/support/guarded_canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using i64 = std::int64_t;

constexpr Color kPaper(0xFF102030u), kGuard(0xFFABCDEFu), kInk(0xC0F08040u);
constexpr int kWidth = 40, kHeight = 30;

// A primitive drawn with three points: each case uses what it needs.
struct Primitive {
    const char* name;
    int points;  // how many of the three it uses
    std::function<void(const Canvas&, const Point*)> draw;
    // Exact at any ints in 64 bits, not drawing nothing beyond them: there the
    // model is the call with the moved coordinates held to the ints (which
    // on a canvas this small cuts the same pixels).
    bool exact = false;
};

// A small sprite with holes (alpha 0) and some half-transparent pixels.
std::vector<Color> SpritePixels()
{
    std::vector<Color> pixels(30);
    for (int i = 0; i < 30; ++i)
        pixels[std::size_t(i)] = i % 7 == 0 ? Color(0u) : Color(0x80000000u | (0x0A0B0Cu * i));
    return pixels;
}

std::vector<Primitive> Primitives()
{
    static std::vector<Color> sprite = SpritePixels();
    const Canvas source{sprite.data(), 6, 5, 6};
    return {
        {"SetPixel", 1, [](const Canvas& c, const Point* p) { SetPixel(c, p[0].x, p[0].y, kInk); }},
        {"DrawRect", 2,
         [](const Canvas& c, const Point* p) {
             DrawRect(c, p[0].x, p[0].y, p[1].x, p[1].y, kInk);
         }},
        {"DrawRect width", 2,
         [](const Canvas& c, const Point* p) {
             DrawRect(c, p[0].x, p[0].y, p[1].x, p[1].y, 3, kInk);
         }},
        {"FillRect", 2,
         [](const Canvas& c, const Point* p) { FillRect(c, p[0].x, p[0].y, p[1].x, p[1].y, kInk); },
         true},
        {"DrawLine", 2,
         [](const Canvas& c, const Point* p) {
             DrawLine(c, p[0].x, p[0].y, p[1].x, p[1].y, kInk);
         }},
        {"DrawLineAA", 2,
         [](const Canvas& c, const Point* p) {
             DrawLineAA(c, p[0].x, p[0].y, p[1].x, p[1].y, kInk);
         }},
        {"DrawThickLine", 2,
         [](const Canvas& c, const Point* p) {
             DrawThickLine(c, p[0].x, p[0].y, p[1].x, p[1].y, 5, kInk);
         }},
        {"DrawPolyline", 3,
         [](const Canvas& c, const Point* p) { DrawPolyline(c, p, 3, 3, kInk); }},
        {"DrawCircle", 1,
         [](const Canvas& c, const Point* p) { DrawCircle(c, p[0].x, p[0].y, 9, kInk); }},
        {"DrawCircle width", 1,
         [](const Canvas& c, const Point* p) { DrawCircle(c, p[0].x, p[0].y, 9, 3, kInk); }},
        {"FillCircle", 1,
         [](const Canvas& c, const Point* p) { FillCircle(c, p[0].x, p[0].y, 9, kInk); }},
        {"FillEllipse", 1,
         [](const Canvas& c, const Point* p) { FillEllipse(c, p[0].x, p[0].y, 12, 5, kInk); }},
        {"DrawEllipse", 1,
         [](const Canvas& c, const Point* p) { DrawEllipse(c, p[0].x, p[0].y, 12, 5, kInk); }},
        {"DrawEllipse width", 1,
         [](const Canvas& c, const Point* p) { DrawEllipse(c, p[0].x, p[0].y, 12, 5, 2, kInk); }},
        {"FillTriangle", 3,
         [](const Canvas& c, const Point* p) {
             FillTriangle(c, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, kInk);
         }},
        {"FillPolygon", 3, [](const Canvas& c, const Point* p) { FillPolygon(c, p, 3, kInk); }},
        {"DrawPolygon", 3, [](const Canvas& c, const Point* p) { DrawPolygon(c, p, 3, kInk); }},
        {"FloodFill", 1,
         [](const Canvas& c, const Point* p) { FloodFill(c, p[0].x, p[0].y, kInk); }},
        {"DrawText", 1,
         [](const Canvas& c, const Point* p) {
             TextOptions options;
             options.fillBackground = true;
             DrawText(c, p[0].x, p[0].y, "Ab\n\tc", kInk, options);
         }},
        {"Blit", 1,
         [source](const Canvas& c, const Point* p) {
             BlitOptions options;
             options.scale = 2;
             options.flipX = true;
             Blit(c, p[0].x, p[0].y, source, options);
         }},
        {"BlitRotated", 1,
         [source](const Canvas& c, const Point* p) {
             BlitRotated(c, p[0].x, p[0].y, source, 30, 2.5);
         }},
        {"Region", 1,
         [](const Canvas& c, const Point* p) {
             Clear(c.Region(p[0].x, p[0].y, p[1].x, p[1].y), kInk);  // p[1]: the size
         }},
    };
}

// Where the calls land on the plain canvas: near it, across it, far off.
const Point kScreenPoints[][3] = {
    {{5, 4}, {30, 21}, {12, 27}},
    {{-6, 20}, {45, -3}, {20, 35}},
    {{39, 0}, {0, 29}, {39, 29}},
    {{INT_MIN, 3}, {INT_MAX, 7}, {17, INT_MIN}},
    {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}},
};

struct Offsets {
    int left1, top1, left2, top2;  // Offset(left1, top1).Offset(left2, top2)
};
const Offsets kOffsets[] = {
    {0, 0, 0, 0},
    {5, -3, 0, 0},
    {-7, 11, 2, 2},
    {1000000, -1000000, 0, 0},
    {INT_MAX, INT_MIN, 0, 0},
    {INT_MIN, INT_MAX, 0, 0},
    {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // beyond an int: composed in 64 bits
    {INT_MIN, INT_MIN, INT_MIN, 5},
    {INT_MAX, INT_MIN, INT_MIN, INT_MAX},  // back to (-1, -1)
};

// The canvas under test, with a pattern for flood fills to stop at.
GuardedCanvas Picture()
{
    GuardedCanvas picture(kWidth, kHeight, kPaper, kGuard);
    DrawRect(picture.Get(), 8, 6, 28, 22, Color(0xFF00FF00u));
    DrawLine(picture.Get(), 0, 15, 39, 15, Color(0xFF0000FFu));
    return picture;
}

bool SamePixels(GuardedCanvas& a, GuardedCanvas& b)
{
    for (int y = -4; y < kHeight + 4; ++y)
        for (int x = -4; x < kWidth + 4; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

TEST(Offset, EveryCallDrawsTheShiftedCallsPixelsOrNothing)
{
    const DrawMode modes[] = {DrawMode::Copy, DrawMode::Blend};
    for (const Primitive& primitive : Primitives())
        for (const Offsets& o : kOffsets)
            for (const auto& screenPoints : kScreenPoints)
                for (const DrawMode mode : modes) {
                    const i64 left = i64(o.left1) + o.left2, top = i64(o.top1) + o.top2;
                    // The points given to the offset canvas: its view of the screen
                    // points, where that fits an int; the shifted call's are those
                    // moved back, which may not fit.
                    Point world[3] = {}, shifted[3] = {}, held[3] = {};
                    bool fits = true;
                    for (int i = 0; i < primitive.points; ++i) {
                        const auto hold = [](i64 v) {
                            return int(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
                        };
                        world[i] = {hold(screenPoints[i].x + left), hold(screenPoints[i].y + top)};
                        const i64 sx = world[i].x - left, sy = world[i].y - top;
                        fits = fits && sx >= INT_MIN && sx <= INT_MAX && sy >= INT_MIN &&
                               sy <= INT_MAX;
                        shifted[i] = {int(sx), int(sy)};
                        held[i] = {hold(sx), hold(sy)};
                    }
                    // Region's size is no coordinate: the same on both sides. (A
                    // corner beyond an int once shifted is more than any int's
                    // width from the canvas: an empty part, nothing drawn.)
                    if (std::string(primitive.name) == "Region")
                        world[1] = shifted[1] = screenPoints[1];
                    GuardedCanvas viaOffset = Picture(), expected = Picture();
                    const Canvas view =
                        viaOffset.Get(mode).Offset(o.left1, o.top1).Offset(o.left2, o.top2);
                    primitive.draw(view, world);
                    if (fits) primitive.draw(expected.Get(mode), shifted);
                    if (!fits && primitive.exact) primitive.draw(expected.Get(mode), held);
                    SCOPED_TRACE(std::string(primitive.name) + " offset " + std::to_string(left) +
                                 ", " + std::to_string(top) + " at " + std::to_string(world[0].x) +
                                 ", " + std::to_string(world[0].y));
                    EXPECT_TRUE(SamePixels(viaOffset, expected));
                    EXPECT_TRUE(viaOffset.GuardIntact());
                }
}

// Shaded and textured triangles take float corners: through an offset they
// land exactly where the shifted call's corners do wherever the floats hold
// both exactly (the corners here to a quarter pixel up to 2^21), and a batch's clip
// is given in the view's coordinates too.
TEST(Offset, TrianglesAndTheirClipMoveWithTheView)
{
    std::vector<Color> texels(16);
    for (int i = 0; i < 16; ++i) texels[std::size_t(i)] = Color(0xFF000000u | (0x110F0Du * i));
    const Canvas texture{texels.data(), 4, 4, 4};
    struct Shift {
        i64 left, top;
    };
    const Shift shifts[] = {{0, 0}, {5, -3}, {-7, 11}, {1000000, -1000000}, {2000000, -2000000}};
    // Corners on the plain canvas, with a half-pixel and a far one.
    const Vertex corners[][3] = {
        {{3.5f, 2.25f, 0, 0, Color(255, 0, 0, 255)},
         {35.0f, 8.0f, 1, 0, Color(0, 255, 0, 200)},
         {12.75f, 27.5f, 0.5f, 1, Color(0, 0, 255, 128)}},
        {{-20.0f, -5.0f, 0, 0}, {60.0f, 12.5f, 2, 0}, {10.0f, 50.0f, 0, 2}},
        {{39.0f, 0.0f}, {0.0f, 29.0f}, {2000000.0f, 29.0f}},
    };
    const Rect clips[] = {{0, 0, kWidth, kHeight}, {6, 4, 20, 15}, {-10, 20, 100, 3}};
    for (const Shift& shift : shifts)
        for (const auto& plain : corners)
            for (const Rect& clip : clips)
                for (const DrawMode mode : {DrawMode::Copy, DrawMode::Blend}) {
                    Vertex moved[3] = {plain[0], plain[1], plain[2]};
                    for (Vertex& v : moved) {
                        v.x = float(double(v.x) + double(shift.left));
                        v.y = float(double(v.y) + double(shift.top));
                    }
                    SCOPED_TRACE("offset " + std::to_string(shift.left) + ", " +
                                 std::to_string(shift.top) + " clip at " + std::to_string(clip.x));
                    GuardedCanvas viaOffset = Picture(), expected = Picture();
                    const Canvas view = viaOffset.Get(mode).Offset(int(shift.left), int(shift.top));
                    FillTriangle(view, moved[0], moved[1], moved[2], &texture);
                    FillTriangle(expected.Get(mode), plain[0], plain[1], plain[2], &texture);
                    EXPECT_TRUE(SamePixels(viaOffset, expected));
                    const Rect movedClip = clip.Moved(int(shift.left), int(shift.top));
                    DrawTriangles(view, moved, 3, static_cast<const int*>(nullptr), 0, nullptr,
                                  movedClip);
                    DrawTriangles(expected.Get(mode), plain, 3, static_cast<const int*>(nullptr), 0,
                                  nullptr, clip);
                    EXPECT_TRUE(SamePixels(viaOffset, expected));
                    EXPECT_TRUE(viaOffset.GuardIntact());
                }
}

// A corner INT_MIN on a canvas offset by nearly INT_MAX lies 2^32 pixels to
// the left: FillRect still fills the part on the canvas; a line drawn the
// same way is no int call at all and draws nothing.
TEST(Offset, PastTheIntsFillRectIsExactAndALineDrawsNothing)
{
    GuardedCanvas picture = Picture(), expected = Picture();
    const Canvas view = picture.Get().Offset(INT_MAX - 20, -5);
    FillRect(view, INT_MIN, 3, INT_MAX, 9, kInk);  // x from -2^32 + 21 to 20, y 8 to 14
    FillRect(expected.Get(), INT_MIN, 8, 20, 14, kInk);
    EXPECT_TRUE(SamePixels(picture, expected));
    DrawLine(view, INT_MIN, 3, INT_MAX, 9, kInk);
    EXPECT_TRUE(SamePixels(picture, expected));
    EXPECT_TRUE(picture.GuardIntact());
}

TEST(Offset, GetPixelAndTextsEndAreInTheViewsCoordinates)
{
    GuardedCanvas picture = Picture();
    const Canvas plain = picture.Get();
    for (const Offsets& o : kOffsets) {
        const Canvas view = plain.Offset(o.left1, o.top1).Offset(o.left2, o.top2);
        const i64 left = i64(o.left1) + o.left2, top = i64(o.top1) + o.top2;
        for (int y = -2; y < kHeight + 2; ++y)
            for (int x = -2; x < kWidth + 2; ++x) {
                const i64 vx = x + left, vy = y + top;
                if (vx < INT_MIN || vx > INT_MAX || vy < INT_MIN || vy > INT_MAX) continue;
                ASSERT_EQ(GetPixel(view, int(vx), int(vy)), GetPixel(plain, x, y))
                    << x << ", " << y;
            }
        // The ints' ends: the pixel they stand for, or transparent black off
        // the canvas (or beyond an int once shifted).
        for (const int x : {INT_MIN, INT_MAX})
            for (const int y : {INT_MIN, INT_MAX}) {
                const i64 px = x - left, py = y - top;
                const bool on = px >= 0 && px < kWidth && py >= 0 && py < kHeight;
                EXPECT_EQ(GetPixel(view, x, y), on ? GetPixel(plain, int(px), int(py)) : Color(0u));
            }

        // The end is where the next character goes in the view's coordinates,
        // the same as on an empty canvas (which measures), held to the ints.
        const int starts[][2] = {{3, 4}, {INT_MAX - 5, INT_MIN}, {INT_MIN, INT_MAX - 20}};
        for (const auto& s : starts)
            for (const char* text : {"Hi", "a\nbcd", "\t\t\t"}) {
                const Point end = DrawText(view, s[0], s[1], text, kInk);
                const Point measured = DrawText(Canvas{}, s[0], s[1], text, kInk);
                EXPECT_EQ(end.x, measured.x) << text;
                EXPECT_EQ(end.y, measured.y) << text;
            }
    }
    EXPECT_TRUE(picture.GuardIntact());
}

TEST(Offset, OriginsComposeAndAreHeldFarOutside)
{
    const Canvas plain = Canvas{}.Offset(3, -4);
    EXPECT_EQ(plain.originX, 3);
    EXPECT_EQ(plain.originY, -4);
    const Canvas twice = plain.Offset(INT_MIN, INT_MAX);
    EXPECT_EQ(twice.originX, i64(INT_MIN) + 3);
    EXPECT_EQ(twice.originY, i64(INT_MAX) - 4);
    // Held within 2^62 however often it is offset: no overflow.
    Canvas far;
    far.originX = (i64(1) << 62) - 5;
    far.originY = 7 - (i64(1) << 62);
    for (int i = 0; i < 3; ++i) far = far.Offset(INT_MAX, INT_MIN);
    EXPECT_EQ(far.originX, i64(1) << 62);
    EXPECT_EQ(far.originY, -(i64(1) << 62));
    EXPECT_EQ(far.Offset(-1, 1).originX, (i64(1) << 62) - 1);
    // With() keeps the origin; a Region's part has none of its own.
    std::vector<Color> pixels(100);
    const Canvas canvas = Canvas{pixels.data(), 10, 10, 10}.Offset(-5, 7);
    EXPECT_EQ(canvas.With(DrawMode::Add).originX, -5);
    const Canvas part = canvas.Region(-3, 9, 4, 4);  // pixels (2, 2) to (5, 5)
    EXPECT_EQ(part.pixels, pixels.data() + 22);
    EXPECT_EQ(part.width, 4);
    EXPECT_EQ(part.originX, 0);
    EXPECT_EQ(part.originY, 0);
}

}  // namespace
