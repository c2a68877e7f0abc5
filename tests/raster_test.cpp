// The raster primitives' pixel sets: the documented examples, a property test
// against a plain reference in and around small screens, and extreme
// arguments against a closed-form expectation.
#include "display/blit.h"
#include "display/ellipse.h"
#include "display/flood_fill.h"
#include "display/line_aa.h"
#include "display/polygon.h"
#include "display/raster.h"
#include "display/screen.h"
#include "display/text.h"
#include "tests/support/child_process.h"
#include "tests/support/raster_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>

namespace {

using namespace raster_reference;

// Draws each shape onto a fresh GuardedScreen, collects the inked pixels and compares them as a
// set with an expected one, so drawing order and repeated writes do not matter. The expected set
// comes from hand-written examples, from reference loops cut to the screen, or from per-pixel
// predicates such as LineHas. The random test also holds LineHas against the loop, which supports
// its use where looping along a line would take billions of steps. Calls that must end the process
// run in a child instead.
struct Example {
    int x1, y1, x2, y2;
    PixelSet pixels;
};

// The function pointer type picks the overload with four ints and a color, which matters for
// DrawRect because it has another form with an extra int. The drawing call names no canvas: it
// reaches the GuardedScreen made just before it.
void ExpectExamples(void (*draw)(int, int, int, int, Color), const std::vector<Example>& examples)
{
    for (const Example& e : examples) {
        // A new canvas for each example keeps the ink of one from counting in the next.
        GuardedScreen canvas(10, 10);
        draw(e.x1, e.y1, e.x2, e.y2, kInk);
        EXPECT_EQ(canvas.Inked(), e.pixels) << e.x1 << "," << e.y1 << " - " << e.x2 << "," << e.y2;
    }
}

// Both corners belong to the outline. The rows run from x1 to x2, while the columns fill only the
// y values strictly between y1 and y2. So 4,1 - 1,3 leaves just y = 2 in its two columns, and 1,3
// - 4,1 leaves two rows and no columns.
TEST(DrawRect, Examples)
{
    ExpectExamples(
        DrawRect,
        {
            {1,
             1,
             4,
             3,
             {{1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}, {1, 2}, {4, 2}}},
            {1, 1, 1, 1, {{1, 1}}},
            {1, 1, 4, 2, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
            {4, 1, 1, 3, {{4, 2}, {1, 2}}},  // x1 > x2: no rows
            {1, 3, 4, 1, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        });
}

// Unlike DrawRect, the far corner is excluded: 1,1 - 4,3 fills x 1 to 3 and y 1 to 2, six pixels.
// Equal or reversed corners therefore fill nothing. The last example is cut to row 0, x 0 to 9.
TEST(FillRect, Examples)
{
    ExpectExamples(
        FillRect,
        {
            {1, 1, 4, 3, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
            {1, 1, 2, 2, {{1, 1}}},
            {1, 1, 1, 1, {}},
            {4, 1, 1, 3, {}},
            {1, 3, 4, 1, {}},
            {-5,
             -5,
             20,
             1,
             {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        });
}

// Both ends are drawn, except that a line of no length draws nothing. The longer axis gets one
// pixel per step and the other is rounded. In 0,0 - 2,1 the exact y at x = 1 is 0.5, which goes to
// 1, and to 0 when drawn from the other end. The clipped line must round from its real start: at x
// = 1, y is -2 + 5/2 = 0.5, so again 1.
TEST(DrawLine, Examples)
{
    ExpectExamples(
        DrawLine,
        {
            {0, 0, 0, 0, {}},
            {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
            {5, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
            {0, 4, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
            {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // the tie goes toward the end point
            {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},  // so the reverse differs
            {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
            {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
            {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
            {2, 0, 4, 5, {{2, 0}, {2, 1}, {3, 2}, {3, 3}, {4, 4}, {4, 5}}},
            {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
            {4, 0, 0, 4, {{4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}}},
            // Clipped lines keep their slope: the on-screen part of (-4,-2)-(12,6).
            {-4,
             -2,
             12,
             6,
             {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}, {9, 5}}},
        });
}

// Every form without a canvas, called while the screen has no buffer (before
// CreateBuffer, or after Close): one line naming the call and the call that
// is missing, status 1, whatever the arguments.
TEST(Primitives, TheScreenFormsWithoutABufferEndWithOneLine)
{
    const Point points[] = {{0, 0}, {5, 0}, {0, 5}};
    Color sprite[4] = {};
    // The source has pixels of its own, so the screen's buffer is the only one BlitRotated lacks.
    const Canvas source{sprite, 2, 2, 2};
    struct Case {
        const char* name;
        // A std::function rather than a plain pointer, because some of the lambdas capture points
        // or source.
        std::function<void()> draw;
    };
    // A name listed twice stands for two overloads or for other arguments; overloads share one
    // name in the error line.
    const Case cases[] = {
        {"DrawRect", [] { DrawRect(0, 0, 5, 5, kInk); }},
        {"DrawRect", [] { DrawRect(0, 0, 5, 5, 2, kInk); }},
        {"FillRect", [] { FillRect(0, 0, 5, 5, kInk); }},
        {"FillRect", [] { FillRect(5, 5, 0, 0, kInk); }},  // empty: still no buffer
        {"DrawLine", [] { DrawLine(0, 0, 5, 3, kInk); }},
        {"DrawThickLine", [] { DrawThickLine(0, 0, 5, 3, 3, kInk); }},
        {"DrawPolyline", [&] { DrawPolyline(points, 3, 1, kInk); }},
        {"DrawCircle", [] { DrawCircle(5, 5, 3, kInk); }},
        {"DrawCircle", [] { DrawCircle(5, 5, 3, 2, kInk); }},
        {"FillCircle", [] { FillCircle(5, 5, 3, kInk); }},
        {"FillTriangle", [] { FillTriangle(0, 0, 9, 0, 0, 9, kInk); }},
        {"FillEllipse", [] { FillEllipse(5, 5, 3, 2, kInk); }},
        {"DrawEllipse", [] { DrawEllipse(5, 5, 3, 2, kInk); }},
        {"DrawEllipse", [] { DrawEllipse(5, 5, 3, 2, 2, kInk); }},
        {"FillPolygon", [&] { FillPolygon(points, 3, kInk); }},
        {"DrawPolygon", [&] { DrawPolygon(points, 3, kInk); }},
        {"FloodFill", [] { FloodFill(1, 1, kInk); }},
        {"DrawLineAA", [] { DrawLineAA(0, 0, 5, 3, kInk); }},
        {"DrawText", [] { DrawText(0, 0, "text", kInk); }},
        {"DrawText", [] { DrawText(0, 0, std::string_view("text"), kInk); }},
        {"BlitRotated", [&] { BlitRotated(1, 1, source, 30); }},
    };
    for (const Case& c : cases) {
        // The call is expected to end its process, which would take the whole test run with it.
        // The changes to screen also stay in the child.
        const ChildResult child = RunInChild([&] {
            // The size stays 10 by 10, so the null pointer alone marks the missing buffer.
            screen.pixels = nullptr;
            screen.width = 10;
            screen.height = 10;
            c.draw();
        });
        EXPECT_TRUE(child.exited && child.status == 1) << c.name << ": " << child.out;
        EXPECT_EQ(child.out, std::string("Error in ") + c.name +
                                 " : no buffer (call CreateBuffer after Open)\n");
    }
}

// Sloped lines are left out because their ties depend on the direction, as the examples show.
TEST(DrawLine, HorizontalAndVerticalLinesAreTheSameBothWays)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-20, 30);
    for (int i = 0; i < 2000; ++i) {
        // a and b are the two ends along the line and c is the coordinate they share. The range
        // -20 to 30 around a 16 x 12 screen gives lines inside, across and wholly outside it.
        int a = coordinate(random), b = coordinate(random), c = coordinate(random);
        for (bool horizontal : {true, false}) {
            int x1 = horizontal ? a : c, y1 = horizontal ? c : a;
            int x2 = horizontal ? b : c, y2 = horizontal ? c : b;
            PixelSet forward, backward;
            {
                GuardedScreen canvas(16, 12);
                DrawLine(x1, y1, x2, y2, kInk);
                forward = canvas.Inked();
            }
            {
                GuardedScreen canvas(16, 12);
                DrawLine(x2, y2, x1, y1, kInk);
                backward = canvas.Inked();
            }
            EXPECT_EQ(forward, backward) << x1 << "," << y1 << " - " << x2 << "," << y2;
        }
    }
}

// Random shapes in and around small screens: the on-screen part of the
// reference, and not one word outside the buffer.
TEST(Primitives, MatchTheReferenceCutToTheScreen)
{
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {5, 5}, {13, 8}, {32, 32}};
    std::mt19937 random(2024);
    for (const Size size : sizes) {
        // For 13 x 8 the reach is 3 * 13 + 4 = 43, so coordinates run from -43 to 56 and many
        // shapes cross an edge or miss the screen.
        const int w = size.w, h = size.h, reach = 3 * std::max(w, h) + 4;
        std::uniform_int_distribution<int> coordinate(-reach, reach + std::max(w, h));
        for (int i = 0; i < 4000; ++i) {
            const int x1 = coordinate(random), y1 = coordinate(random);
            const int x2 = coordinate(random), y2 = coordinate(random);
            const struct {
                const char* name;
                void (*draw)(int, int, int, int, Color);
                std::vector<Pixel> (*reference)(i64, i64, i64, i64);
            } primitives[] = {{"DrawRect", DrawRect, ReferenceRect},
                              {"FillRect", FillRect, ReferenceFill},
                              {"DrawLine", DrawLine, ReferenceLine}};
            for (const auto& p : primitives) {
                GuardedScreen canvas(w, h);
                p.draw(x1, y1, x2, y2, kInk);
                ASSERT_EQ(canvas.Inked(), canvas.Cut(p.reference(x1, y1, x2, y2)))
                    << p.name << "(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ") on " << w
                    << "x" << h;
                // Inked pixels show only what landed on the screen, so a stray write beside the
                // buffer needs this separate check.
                ASSERT_TRUE(canvas.GuardIntact()) << p.name;
            }
            // The closed form used for extreme arguments agrees with the loop.
            PixelSet closed;
            for (i64 y = 0; y < h; ++y)
                for (i64 x = 0; x < w; ++x)
                    if (LineHas(x1, y1, x2, y2, x, y)) closed.insert({x, y});
            // Nothing is drawn here; the canvas only supplies the screen bounds for Cut.
            GuardedScreen canvas(w, h);
            ASSERT_EQ(closed, canvas.Cut(ReferenceLine(x1, y1, x2, y2)));
        }
    }
}

// Every combination of extreme and edge values: no write outside the buffer
// (the sanitizer build checks for undefined behaviour too) and the on-screen
// pixels of the definitions.
TEST(Primitives, ExtremeArgumentsStayInsideAndExact)
{
    const int w = 8, h = 6;
    // The set mixes the ends of int with values at and around the screen's edges. Differences such
    // as INT_MAX - INT_MIN = 4294967295 do not fit in an int, so a primitive that subtracts in 32
    // bits would overflow.
    const int values[] = {INT_MIN, INT_MIN + 1, -1000000007, -1,          0,      3,
                          w - 1,   w,           1000000009,  INT_MAX - 1, INT_MAX};
    for (int x1 : values)
        for (int y1 : values)
            for (int x2 : values)
                for (int y2 : values) {
                    // The expected sets are built by asking about each of the 48 pixels, so the
                    // cost does not grow with the length of the shape.
                    PixelSet rect, fill, line;
                    for (i64 y = 0; y < h; ++y)
                        for (i64 x = 0; x < w; ++x) {
                            if (RectHas(x1, y1, x2, y2, x, y)) rect.insert({x, y});
                            if (FillHas(x1, y1, x2, y2, x, y)) fill.insert({x, y});
                            if (LineHas(x1, y1, x2, y2, x, y)) line.insert({x, y});
                        }
                    // A failed ASSERT returns from this lambda only, so the other primitives and
                    // the remaining combinations are still checked.
                    const auto check = [&](void (*draw)(int, int, int, int, Color),
                                           const PixelSet& expected, const char* name) {
                        GuardedScreen canvas(w, h);
                        draw(x1, y1, x2, y2, kInk);
                        ASSERT_EQ(canvas.Inked(), expected)
                            << name << "(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ")";
                        ASSERT_TRUE(canvas.GuardIntact()) << name;
                    };
                    check(DrawRect, rect, "DrawRect");
                    check(FillRect, fill, "FillRect");
                    check(DrawLine, line, "DrawLine");
                }
}

}  // namespace
