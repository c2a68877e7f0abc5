// libFuzzer target for the raster primitives: any screen size up to 48 x 48,
// any int arguments. Every call must leave the guard band alone and ink
// exactly the on-screen pixels of its definition. Polygons take up to 16
// corners from the bytes after the first six ints; a flood fill paints its
// picture from those bytes in three colours first.
#include "display/ellipse.h"
#include "display/flood_fill.h"
#include "display/polygon.h"
#include "display/raster.h"
#include "tests/support/curve_models.h"
#include "tests/support/flood_reference.h"
#include "tests/support/polygon_reference.h"
#include "tests/support/raster_reference.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace raster_reference;

namespace {

// The flood fill from (c[0], c[1]) with c[2]'s lowest bit for Eight, on the
// picture of `bytes`; every reached pixel inked once, nothing else changed.
void FuzzFloodFill(int width, int height, const std::int32_t* c, const std::uint8_t* bytes,
                   std::size_t count)
{
    // The three words differ from one another, and the third has alpha 0. The picture is kept in
    // `before` as well, because the fill overwrites the screen and both the search and the final
    // comparison need the colours it started from.
    const Color palette[3] = {kPaper, Color(0xFF445566u), Color(0x00102030u)};
    GuardedScreen canvas(width, height);
    std::vector<Color> before(std::size_t(width * height));
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The bytes repeat over the picture: with 4 of them, pixel 5 takes byte 1, and a byte of 7
        // gives palette[1]. With no bytes the modulo would divide by zero, so the whole picture is
        // then one colour.
        before[i] = palette[count == 0 ? 0 : bytes[i % count] % 3];
        screen.pixels[i] = before[i];
    }
    const Connectivity connectivity = (c[2] & 1) != 0 ? Connectivity::Eight : Connectivity::Four;
    FloodFill(c[0], c[1], kInk, connectivity);
    if (!canvas.GuardIntact()) std::abort();
    // A seed off the screen leaves `region` all zeros, so the loop below demands an unchanged
    // picture, and the search is never asked to start outside it.
    const bool on = c[0] >= 0 && c[0] < width && c[1] >= 0 && c[1] < height;
    std::vector<int> region(before.size(), 0);
    if (on)
        region =
            flood_reference::BreadthFirst(before.data(), width, height, c[0], c[1], connectivity);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (screen.pixels[i] != (region[i] != 0 ? kInk : before[i])) std::abort();
}

}  // namespace

// Bytes 0 to 2 choose width, height and primitive, the next 24 are the six ints, and the rest feed
// the flood fill's picture or the polygon's further corners. The primitive is drawn once, then a
// model is asked about each pixel of the screen and the two sets are compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 + 6 * sizeof(std::int32_t)) return 0;
    // Sides run from 1 to 48: a byte of 47 gives 48, a byte of 48 gives 1 again. Primitives run
    // from 0 to 13; 6 and 7 have no case of their own and reach the polygon in `default`.
    const int width = 1 + data[0] % 48, height = 1 + data[1] % 48, primitive = data[2] % 14;
    std::int32_t c[6];
    // Copied because the ints start at an odd offset, where reading them in place could be
    // misaligned.
    std::memcpy(c, data + 3, sizeof c);
    const std::uint8_t* rest = data + 3 + sizeof c;
    const std::size_t restSize = size - 3 - sizeof c;
    if (primitive == 8) {
        FuzzFloodFill(width, height, c, rest, restSize);
        return 0;
    }
    // The polygon's corners: the six ints, then whole pairs of ints that follow.
    std::vector<Point> corners = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}};
    // At most 13 pairs join the first three corners, and a tail shorter than 8 bytes is dropped:
    // 20 bytes left over give two pairs, so five corners.
    for (std::size_t at = 0; at + 8 <= restSize && corners.size() < 16; at += 8) {
        std::int32_t xy[2];
        std::memcpy(xy, rest + at, sizeof xy);
        corners.push_back({xy[0], xy[1]});
    }
    const FillRule rule = primitive == 6 ? FillRule::EvenOdd : FillRule::NonZero;

    GuardedScreen canvas(width, height);
    switch (primitive) {
    case 0:
        DrawRect(c[0], c[1], c[2], c[3], kInk);
        break;
    case 1:
        FillRect(c[0], c[1], c[2], c[3], kInk);
        break;
    case 2:
        DrawLine(c[0], c[1], c[2], c[3], kInk);
        break;
    case 3:
        DrawCircle(c[0], c[1], c[2], kInk);
        break;
    case 4:
        FillCircle(c[0], c[1], c[2], kInk);
        break;
    case 5:
        FillTriangle(c[0], c[1], c[2], c[3], c[4], c[5], kInk);
        break;
    case 9:
        FillEllipse(c[0], c[1], c[2], c[3], kInk);
        break;
    case 10:
        DrawEllipse(c[0], c[1], c[2], c[3], kInk);
        break;
    case 11:
        DrawEllipse(c[0], c[1], c[2], c[3], c[4], kInk);
        break;
    case 12:
        DrawRect(c[0], c[1], c[2], c[3], c[4], kInk);
        break;
    case 13:
        DrawThickLine(c[0], c[1], c[2], c[3], c[4], kInk);
        break;
    default:
        FillPolygon(corners.data(), int(corners.size()), kInk, rule);
        break;
    }
    // Checked apart from the pixels, since `expected` holds only positions on the screen.
    if (!canvas.GuardIntact()) std::abort();

    PixelSet expected;
    for (i64 y = 0; y < height; ++y)
        for (i64 x = 0; x < width; ++x) {
            bool has = false;
            // Each case must pass the same ints as its twin in the drawing switch; a primitive
            // added to one alone would be compared with the polygon's model.
            switch (primitive) {
            case 0:
                has = RectHas(c[0], c[1], c[2], c[3], x, y);
                break;
            case 1:
                has = FillHas(c[0], c[1], c[2], c[3], x, y);
                break;
            case 2:
                has = LineHas(c[0], c[1], c[2], c[3], x, y);
                break;
            case 3:
                has = CircleHas(c[0], c[1], c[2], x, y);
                break;
            case 4:
                has = DiscHas(c[0], c[1], c[2], x, y);
                break;
            case 5:
                has = TriangleHas(c[0], c[1], c[2], c[3], c[4], c[5], x, y);
                break;
            case 9:
                // The ellipse models take the pixel relative to the centre. The subtraction needs
                // the 64-bit x and y: with c[0] at -2147483648, x - c[0] is at least 2147483648,
                // too large for 32 bits.
                has = curve_models::EllipseFillHas(c[2], c[3], x - c[0], y - c[1]);
                break;
            case 10:
                has = curve_models::EllipseOutlineHas(c[2], c[3], x - c[0], y - c[1]);
                break;
            case 11:
                has = curve_models::EllipseRingHas(c[2], c[3], c[4], x - c[0], y - c[1]);
                break;
            case 12:
                has = curve_models::ThickRectHas(c[0], c[1], c[2], c[3], c[4], x, y);
                break;
            case 13:
                has = curve_models::CapsuleHas(c[0], c[1], c[2], c[3], c[4], x, y);
                break;
            default:
                has = polygon_reference::PolygonHas(corners, rule, x, y);
                break;
            }
            if (has) expected.insert({x, y});
        }
    // Equality catches a missing pixel as well as one too many.
    if (canvas.Inked() != expected) std::abort();
    return 0;
}
