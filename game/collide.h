// Collisions that agree with what is drawn: each shape stands for the pixels
// its drawing call writes, and two shapes overlap exactly when those pixel
// sets share a pixel. A Rect is FillRect's w x h box (display/rect.h), a
// Circle FillCircle's disc (display/raster.h), a Point one pixel. Decided in
// integers, for any ints (every sum in 64 bits), at a cost bounded by the
// smaller shape's rows (O(1) but for two circles all but touching, then
// at most the rows where they may touch: about sqrt(7r) for large ones).
#pragma once

#include "display/canvas.h"
#include "display/point.h"
#include "display/rect.h"

// FillCircle(x, y, r)'s pixels: with dx, dy the offsets from (x, y), M =
// max(|dx|, |dy|) and q = dx² + dy², those with q - M < r²; r = 0 is the
// centre alone, r < 0 nothing.
struct Circle {
    int x = 0;
    int y = 0;
    int r = 0;

    bool Contains(Point p) const;
    bool Contains(int px, int py) const { return Contains(Point{px, py}); }
};

bool Overlaps(const Rect& a, const Rect& b);
bool Overlaps(const Circle& a, const Circle& b);
bool Overlaps(const Circle& circle, const Rect& rect);
bool Overlaps(const Rect& rect, const Circle& circle);
bool Overlaps(Point p, const Rect& rect);
bool Overlaps(const Rect& rect, Point p);
bool Overlaps(Point p, const Circle& circle);
bool Overlaps(const Circle& circle, Point p);

// Pixel-perfect: `a` with its top-left at (ax, ay) and `b` at (bx, by), in
// any common space; true when some position holds a pixel with alpha above
// 0 in both. Then *first (when not null) is the first such position, row by
// row, in that space (held within the ints); otherwise *first is left
// alone. Empty canvases overlap nothing; the canvases' modes play no part.
// Rows are compared 16 pixels between branches, a vector (AVX2 or SSE2 on
// x86-64) or a 64-bit word of two pixels at a time (bench/game_bench.cpp
// times it beside a copy Blit).
bool SpritesOverlap(const Canvas& a, int ax, int ay, const Canvas& b, int bx, int by,
                    Point* first = nullptr);

// Where MoveBox left the box, and the directions a solid stopped it in.
struct BoxMove {
    Rect box;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
};

// Moves `box` by dx along x, then by dy along y, each as far as it goes
// without overlapping any of the `count` rects of `solids` more than it
// did (pixel sets, as above): a box clear of a solid stops against it, never
// passing through however far it moves; a box already overlapping one may
// move along it or out of it, never further in. A direction is blocked when
// a solid cut that axis's move short. Empty solids are left out; an empty
// box overlaps nothing and moves freely; the box stays within the ints (a
// move past them stops there, unblocked). A null `solids` or count below 1
// is no solids. Cost: O(count).
BoxMove MoveBox(Rect box, int dx, int dy, const Rect* solids, int count);
