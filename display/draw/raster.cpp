#include "display/raster.h"
#include "display/draw/screen_canvas.h"

#include "display/pixels/block.h"
#include "display/pixels/line.h"
#include "display/pixels/offset.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace raster;

// Pixels (xa..xb, y) and (x, ya..yb), both ends included.
template <class Pen> void Row(const Target& t, i64 y, i64 xa, i64 xb, Pen pen)
{
    // Block's far edges are exclusive, so columns 2..5 go in as 2 and 6; in i64 the + 1 cannot
    // overflow even at INT_MAX.
    Block(t, xa, y, xb + 1, y + 1, pen);
}
template <class Pen> void Column(const Target& t, i64 x, i64 ya, i64 yb, Pen pen)
{
    Block(t, x, ya, x + 1, yb + 1, pen);
}

// The outline of the closed box x1..x2 by y1..y2, as the corner form of
// DrawRect defines it; the Rect form passes its far edges in 64 bits.
template <class Pen> void Outline(const Target& t, i64 x1, i64 y1, i64 x2, i64 y2, Pen pen)
{
    if (x1 <= x2) {
        Row(t, y1, x1, x2, pen);
        if (y2 != y1) Row(t, y2, x1, x2, pen);  // once: Blend and Add must not see it twice
    }
    // Columns x1 and x2 strictly between the rows, both written on each row.
    const i64 top = std::max<i64>(y1 + 1, 0);
    const i64 bottom = std::min<i64>(y2 - 1, t.height - 1);
    const bool left = x1 >= 0 && x1 < t.width;
    const bool right = x2 >= 0 && x2 < t.width && x2 != x1;
    if (top > bottom) return;
    if (!left || !right) {
        if (left) Column(t, x1, top, bottom, pen);
        if (right) Column(t, x2, top, bottom, pen);
        return;
    }
    for (i64 y = top; y <= bottom; ++y) {
        Color* row = t.pixels + y * t.stride;
        pen.Put(row + x1);
        pen.Put(row + x2);
    }
}

}  // namespace

void DrawRect(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    if (!Unshift(canvas, x1, y1, x2, y2)) return;
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) { Outline(t, x1, y1, x2, y2, pen); });
}

// The Rect forms work in 64 bits throughout: an offset moves them exactly.
void DrawRect(const Canvas& canvas, const Rect& rect, Color color)
{
    Target t;
    if (rect.Empty() || !GetTarget(canvas, t)) return;
    const i64 left = rect.x - canvas.originX, top = rect.y - canvas.originY;
    const i64 right = rect.Right() - canvas.originX, bottom = rect.Bottom() - canvas.originY;
    WithPen(canvas.mode, color,
            [=](auto pen) { Outline(t, left, top, right - 1, bottom - 1, pen); });
}

void FillRect(const Canvas& canvas, const Rect& rect, Color color)
{
    Target t;
    if (rect.Empty() || !GetTarget(canvas, t)) return;
    const i64 left = rect.x - canvas.originX, top = rect.y - canvas.originY;
    const i64 right = rect.Right() - canvas.originX, bottom = rect.Bottom() - canvas.originY;
    WithPen(canvas.mode, color, [=](auto pen) { Block(t, left, top, right, bottom, pen); });
}

// The block is cut in 64 bits anyway: an offset moves it there exactly, at
// any ints, with no test.
void FillRect(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    Target t;
    if (!GetTarget(canvas, t)) return;
    const i64 left = x1 - canvas.originX, top = y1 - canvas.originY;
    const i64 right = x2 - canvas.originX, bottom = y2 - canvas.originY;
    WithPen(canvas.mode, color, [=](auto pen) { Block(t, left, top, right, bottom, pen); });
}

void DrawLine(const Canvas& canvas, int x1, int y1, int x2, int y2, Color color)
{
    if (!Unshift(canvas, x1, y1, x2, y2)) return;
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) { Line(t, x1, y1, x2, y2, pen); });
}

void Clear(const Canvas& canvas, Color color)
{
    Target t;
    if (!GetTarget(canvas, t)) return;
    WithPen(canvas.mode, color, [=](auto pen) {
        // With width 4 and stride 6, one run would also overwrite the two pixels between rows.
        if (t.stride == t.width)  // rows without gaps: one run
            pen.Run(t.pixels, t.width * t.height);
        else
            pen.Rows(t.pixels, t.width, t.height, t.stride);
    });
}

// In 64 bits straight from the caller's coordinates: whatever lies beyond
// an int once moved is off the canvas anyway.
void SetPixel(const Canvas& canvas, int x, int y, Color color)
{
    const std::int64_t px = x - canvas.originX, py = y - canvas.originY;
    if (canvas.Empty() || px < 0 || px >= canvas.width || py < 0 || py >= canvas.height) return;
    WithPen(canvas.mode, color,
            [=](auto pen) { pen.Put(canvas.pixels + py * canvas.stride + px); });
}

Color GetPixel(const Canvas& canvas, int x, int y)
{
    const std::int64_t px = x - canvas.originX, py = y - canvas.originY;
    if (canvas.Empty() || px < 0 || px >= canvas.width || py < 0 || py >= canvas.height)
        return Color(0u);
    return canvas.pixels[py * canvas.stride + px];
}

// The forms without a canvas: thin wrappers that draw into the screen.
void DrawRect(int x1, int y1, int x2, int y2, Color color)
{
    DrawRect(ScreenCanvas("DrawRect"), x1, y1, x2, y2, color);
}
void FillRect(int x1, int y1, int x2, int y2, Color color)
{
    FillRect(ScreenCanvas("FillRect"), x1, y1, x2, y2, color);
}
void DrawRect(const Rect& rect, Color color) { DrawRect(ScreenCanvas("DrawRect"), rect, color); }
void FillRect(const Rect& rect, Color color) { FillRect(ScreenCanvas("FillRect"), rect, color); }
void DrawLine(int x1, int y1, int x2, int y2, Color color)
{
    DrawLine(ScreenCanvas("DrawLine"), x1, y1, x2, y2, color);
}
