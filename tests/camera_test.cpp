// Camera: following, clamping and the conversions checked against their
// stated rules by brute force over small worlds, the ints' ends included,
// and Apply drawing exactly what the screen coordinates draw.
#include "display/raster.h"
#include "game/camera.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using i64 = std::int64_t;

TEST(Camera, CentresTheViewOnAPointHalvesDown)
{
    Camera camera(11, 6);
    camera.CenterOn(100, 50);
    EXPECT_EQ(camera.Left(), 95);
    EXPECT_EQ(camera.Top(), 47);
    EXPECT_EQ(camera.ToScreen({100, 50}).x, 5);
    EXPECT_EQ(camera.ToScreen({100, 50}).y, 3);
    camera.CenterOn(INT_MIN, INT_MIN);  // held to the ints
    EXPECT_EQ(camera.Left(), INT_MIN);
    EXPECT_EQ(camera.View().w, 11);
    EXPECT_EQ(Camera(-5, INT_MIN).View().w, 0);
}

// After Follow the point is in the dead zone, and the camera moved the least
// that does it: brute force over every camera position on a small line.
TEST(Camera, FollowMovesOnlyAsFarAsKeepsThePointInTheDeadZone)
{
    const Rect zones[] = {{3, 2, 4, 3}, {0, 0, 10, 8}, {5, 4, 0, 0}, {2, 6, -3, 1}};
    for (const Rect& zone : zones)
        for (int start = -12; start <= 12; ++start)
            for (int point = -20; point <= 20; ++point) {
                Camera camera(10, 8);
                camera.MoveTo(start, start);
                camera.Follow(point, point, zone);
                const int zoneW = zone.w > 0 ? zone.w : 1, zoneH = zone.h > 0 ? zone.h : 1;
                // The model: the nearest corner from which the point is in the zone.
                int best = INT_MAX, bestLeft = 0;
                for (int left = -60; left <= 60; ++left) {
                    const int sx = point - left;
                    if (sx < zone.x || sx >= zone.x + zoneW) continue;
                    if (std::abs(left - start) < best)
                        best = std::abs(left - start), bestLeft = left;
                }
                EXPECT_EQ(camera.Left(), bestLeft) << point << " from " << start;
                int bestTop = 0;
                best = INT_MAX;
                for (int top = -60; top <= 60; ++top) {
                    const int sy = point - top;
                    if (sy < zone.y || sy >= zone.y + zoneH) continue;
                    if (std::abs(top - start) < best) best = std::abs(top - start), bestTop = top;
                }
                EXPECT_EQ(camera.Top(), bestTop) << point << " from " << start;
            }
    Camera far(10, 10);
    far.MoveTo(INT_MAX - 3, INT_MIN + 3);
    far.Follow(INT_MIN, INT_MAX, Rect{2, 2, 4, 4});  // held, never wrapped
    EXPECT_EQ(far.Left(), INT_MIN);
    EXPECT_EQ(far.Top(), INT_MAX - 5);
}

// The view inside the world where it fits, else the world centred: against
// the rule, for worlds both larger and smaller than the view.
TEST(Camera, ClampKeepsTheViewInsideOrCentresASmallerWorld)
{
    for (int worldW = 1; worldW <= 14; ++worldW)
        for (int start = -20; start <= 20; ++start) {
            Camera camera(8, 6);
            camera.MoveTo(start, start);
            const Rect world{-3, 2, worldW, worldW};
            camera.Clamp(world);
            if (worldW >= 8) {
                EXPECT_GE(camera.Left(), world.x);
                EXPECT_LE(camera.Left() + 8, world.x + worldW);
                const int expected = start < world.x                ? world.x
                                     : start + 8 > world.x + worldW ? world.x + worldW - 8
                                                                    : start;
                EXPECT_EQ(camera.Left(), expected);
            } else {  // the spare pixels split, the odd one right
                EXPECT_EQ(camera.Left(), world.x - (8 - worldW) / 2);
            }
            if (worldW < 6) {
                EXPECT_EQ(camera.Top(), world.y - (6 - worldW) / 2);
            }
        }
    Camera camera(8, 6);
    camera.MoveTo(40, 50);
    camera.Clamp(Rect{0, 0, 0, 100});  // empty: left alone
    EXPECT_EQ(camera.Left(), 40);
    camera.Clamp(Rect{INT_MAX - 2, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_EQ(camera.Left(), INT_MAX - 2);  // wider than the view: its left edge
    EXPECT_EQ(camera.Top(), -1 - 6);        // the world ends at -1: the view of 6 above it
}

TEST(Camera, ToWorldAndToScreenAreInverseAndHeldToTheInts)
{
    Camera camera(100, 80);
    camera.MoveTo(-1000, 2000);
    const Point pixel{12, 34};
    const Point world = camera.ToWorld(pixel);
    EXPECT_EQ(world.x, -988);
    EXPECT_EQ(world.y, 2034);
    EXPECT_EQ(camera.ToScreen(world).x, 12);
    EXPECT_EQ(camera.ToScreen(world).y, 34);
    camera.MoveTo(INT_MAX, INT_MIN);
    EXPECT_EQ(camera.ToWorld({5, -5}).x, INT_MAX);
    EXPECT_EQ(camera.ToWorld({5, -5}).y, INT_MIN);
    EXPECT_EQ(camera.ToScreen({INT_MIN, INT_MAX}).x, INT_MIN);
    EXPECT_EQ(camera.ToScreen({INT_MIN, INT_MAX}).y, INT_MAX);
}

TEST(Camera, ApplyDrawsWorldCoordinatesAtTheirScreenPixels)
{
    std::vector<Color> viaCamera(1200), direct(1200);  // 40 x 30
    const Canvas a{viaCamera.data(), 40, 30, 40}, b{direct.data(), 40, 30, 40};
    Camera camera(40, 30);
    camera.CenterOn(5000, -7000);
    const Canvas view = camera.Apply(a);
    FillCircle(view, 5003, -6998, 9, colors::white);
    DrawLine(view, 4990, -7010, 5030, -6990, colors::red);
    const Point c = camera.ToScreen({5003, -6998}), p = camera.ToScreen({4990, -7010}),
                q = camera.ToScreen({5030, -6990});
    FillCircle(b, c.x, c.y, 9, colors::white);
    DrawLine(b, p.x, p.y, q.x, q.y, colors::red);
    EXPECT_EQ(viaCamera, direct);
    EXPECT_NE(direct, std::vector<Color>(1200));
}

}  // namespace
