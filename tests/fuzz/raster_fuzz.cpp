// libFuzzer target for the raster primitives: any screen size up to 48 x 48,
// any int arguments. Every call must leave the guard band alone and ink
// exactly the on-screen pixels of its definition.
#include "display/ellipse.h"
#include "display/raster.h"
#include "tests/support/curve_models.h"
#include "tests/support/raster_reference.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace raster_reference;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 + 6 * sizeof(std::int32_t)) return 0;
    const int width = 1 + data[0] % 48, height = 1 + data[1] % 48, primitive = data[2] % 11;
    std::int32_t c[6];
    std::memcpy(c, data + 3, sizeof c);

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
    case 6:
        FillEllipse(c[0], c[1], c[2], c[3], kInk);
        break;
    case 7:
        DrawEllipse(c[0], c[1], c[2], c[3], kInk);
        break;
    case 8:
        DrawEllipse(c[0], c[1], c[2], c[3], c[4], kInk);
        break;
    case 9:
        DrawRect(c[0], c[1], c[2], c[3], c[4], kInk);
        break;
    default:
        DrawThickLine(c[0], c[1], c[2], c[3], c[4], kInk);
        break;
    }
    if (!canvas.GuardIntact()) std::abort();

    PixelSet expected;
    for (i64 y = 0; y < height; ++y)
        for (i64 x = 0; x < width; ++x) {
            bool has = false;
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
            case 6:
                has = curve_models::EllipseFillHas(c[2], c[3], x - c[0], y - c[1]);
                break;
            case 7:
                has = curve_models::EllipseOutlineHas(c[2], c[3], x - c[0], y - c[1]);
                break;
            case 8:
                has = curve_models::EllipseRingHas(c[2], c[3], c[4], x - c[0], y - c[1]);
                break;
            case 9:
                has = curve_models::ThickRectHas(c[0], c[1], c[2], c[3], c[4], x, y);
                break;
            default:
                has = curve_models::CapsuleHas(c[0], c[1], c[2], c[3], c[4], x, y);
                break;
            }
            if (has) expected.insert({x, y});
        }
    if (canvas.Inked() != expected) std::abort();
    return 0;
}
