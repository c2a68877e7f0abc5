#include "display/blit.h"

#include "display/blend.h"
#include "display/pixels/offset.h"
#include "display/pixels/row_loops.h"
#include "display/pixels/store_row.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

#ifdef __wasm_simd128__
// Copied rows shorter than this take the own vector loop in the browser;
// longer ones are worth memory.copy's call.
constexpr std::size_t kWasmCopyRowBytes = 4096;
#endif

// Pixels a source piece is gathered into when it cannot be read in place:
// flipped, scaled or tinted rows, and overlapping blits. On the stack.
constexpr i64 kChunk = 256;
// Rows an overlapping blit reads together before writing any of them.
constexpr i64 kGroupRows = 4;

// One axis of the blit: target coordinate t (on the target) reads source
// coordinate (t - origin) / scale, mirrored when flipped.
struct Axis {
    i64 origin;  // target coordinate of the source's first pixel
    i64 scale;
    i64 size;  // source pixels along this axis
    bool flip;

    i64 Source(i64 t) const
    {
        const i64 u = (t - origin) / scale;  // t >= origin
        return flip ? size - 1 - u : u;
    }
};

// Source pixels for target columns first .. first + n - 1 of one row, each
// source pixel repeated `scale` times, in the order the flip asks for.
void Gather(Color* out, const Color* row, const Axis& x, i64 first, i64 n)
{
    const i64 offset = first - x.origin;
    i64 u = offset / x.scale;
    i64 repeat = x.scale - offset % x.scale;  // copies left of the first pixel
    i64 k = 0;
    if (x.scale == 1) {
        if (!x.flip) {
            std::memcpy(static_cast<void*>(out), row + u, std::size_t(n) * sizeof(Color));
            return;
        }
        const Color* from = row + (x.size - 1 - u);
        for (; k < n; ++k) out[k] = from[-k];
        return;
    }
    while (k < n) {
        const Color c = row[x.flip ? x.size - 1 - u : u];
        const i64 end = std::min(n, k + repeat);
        for (; k < end; ++k) out[k] = c;
        repeat = x.scale;
        ++u;
    }
}

bool IsWhite(Color tint) { return tint.argb == 0xFFFFFFFFu; }

// Overlapping blits: the order in which target coordinates along one axis
// are written, so that none is written before every coordinate reading its
// pixel has read it. Coordinates are grid positions, where a pixel at
// position p of the target is the same memory as source position p. Groups
// of up to `cap` coordinates (in one or two runs) are read together before
// any is written.
//
// Unflipped, m(t) - t never grows with t: where the source lies after the
// target (m(t) > t) a forward pass is safe, after which the rest is safe
// backwards. Flipped, m pulls every coordinate toward its fixed point
// t* = (scale · b + origin) / (scale + 1): coordinates are written from the
// farthest inward, a coordinate and its mirror image together, and the few
// within 2 of t* (where the floor can push m(t) outward) as one group.
struct Run {
    i64 first, count;
};
struct Group {
    Run runs[2];
    int size;
};

class Order {
public:
    // m(t) = base + floor((t - origin) / scale), or base - floor(...) when flipped.
    Order(i64 lo, i64 hi, i64 base, const Axis& axis, i64 cap)
        : a_(lo), b_(hi), base_(base), axis_(axis), cap_(cap)
    {
        if (axis.flip) return;
        i64 l = lo, h = hi;  // first t with m(t) <= t
        while (l < h) {
            const i64 mid = l + (h - l) / 2;
            if (Map(mid) > mid)
                l = mid + 1;
            else
                h = mid;
        }
        split_ = l;
    }

    bool Next(Group& g)
    {
        if (a_ >= b_) return false;
        g.size = 1;
        if (!axis_.flip) {
            if (a_ < split_) {
                const i64 n = std::min(cap_, split_ - a_);
                g.runs[0] = {a_, n};
                a_ += n;
            } else {
                const i64 n = std::min(cap_, b_ - a_);
                g.runs[0] = {b_ - n, n};
                b_ -= n;
            }
            return true;
        }
        const i128 near = 2 * i128(axis_.scale + 1);
        const i128 da = Distance(a_), db = Distance(b_ - 1);
        if ((da < near && db < near) || a_ == b_ - 1) {
            g.runs[0] = {a_, b_ - a_};  // at most 4 coordinates: |t - t*| < 2
            a_ = b_;
            return true;
        }
        if (da != db) {
            const bool left = da > db;
            const i128 other = left ? db : da;
            i64 n = 1;
            while (n < cap_ && n < b_ - a_) {
                const i128 d = Distance(left ? a_ + n : b_ - 1 - n);
                if (d <= other || d < near) break;
                ++n;
            }
            g.runs[0] = left ? Run{a_, n} : Run{b_ - n, n};
            (left ? a_ += n : b_ -= n);
            return true;
        }
        i64 n = 1;  // equally far on both sides: a coordinate with its mirror
        while (2 * (n + 1) <= cap_ && a_ + n < b_ - 1 - n) {
            const i128 d = Distance(a_ + n);
            if (d != Distance(b_ - 1 - n) || d < near) break;
            ++n;
        }
        g.runs[0] = {a_, n};
        g.runs[1] = {b_ - n, n};
        g.size = 2;
        a_ += n;
        b_ -= n;
        return true;
    }

private:
    i64 Map(i64 t) const
    {
        const i64 u = (t - axis_.origin) / axis_.scale;
        return axis_.flip ? base_ - u : base_ + u;
    }
    i128 Distance(i64 t) const
    {
        const i128 d = i128(axis_.scale + 1) * t - i128(axis_.scale) * base_ - axis_.origin;
        return d < 0 ? -d : d;
    }

    i64 a_, b_, base_;
    Axis axis_;
    i64 cap_;
    i64 split_ = 0;
};

struct Plan {
    Color* target;  // pixel (0, 0) of the target
    i64 targetStride;
    const Color* source;
    i64 sourceStride;
    Axis x, y;
    i64 left, top, right, bottom;  // the visible part of the target
    DrawMode mode;
    Color tint;
};

// Source and target apart, or sharing memory in a way no order can help
// (apart false: rows are then moved, never copied): row by row, the source
// row stepped along without a division per row.
void Separate(const Plan& p, bool apart)
{
    const bool white = IsWhite(p.tint);
    const bool direct = white && p.x.scale == 1 && !p.x.flip;
    const i64 width = p.right - p.left;
    Color buffer[kChunk];
    const i64 offset = p.top - p.y.origin;
    i64 v = offset / p.y.scale, left = p.y.scale - offset % p.y.scale;  // rows left of v
    Color* dst = p.target + p.top * p.targetStride + p.left;
    for (i64 ty = p.top; ty < p.bottom; ++ty, dst += p.targetStride) {
        const Color* row = p.source + (p.y.flip ? p.y.size - 1 - v : v) * p.sourceStride;
        const bool again = ty > p.top && left < p.y.scale;  // the row above: the same source row
        if (--left == 0) {
            left = p.y.scale;
            ++v;
        }
        if (p.mode == DrawMode::Copy && again) {
            std::memcpy(static_cast<void*>(dst), dst - p.targetStride,
                        std::size_t(width) * sizeof(Color));
            continue;
        }
        if (direct) {
            if (p.mode == DrawMode::Copy && apart)
                std::memcpy(static_cast<void*>(dst), row + (p.left - p.x.origin),
                            std::size_t(width) * sizeof(Color));
            else
                StoreRow(p.mode, dst, row + (p.left - p.x.origin), width);
            continue;
        }
        if (p.mode == DrawMode::Copy && white) {  // gathered straight into the target
            Gather(dst, row, p.x, p.left, width);
            continue;
        }
        for (i64 tx = p.left; tx < p.right; tx += kChunk) {
            const i64 n = std::min(kChunk, p.right - tx);
            Gather(buffer, row, p.x, tx, n);
            if (!white) TintRow(buffer, buffer, n, p.tint);
            StoreRow(p.mode, dst + (tx - p.left), buffer, n);
        }
    }
}

// Overlapping: blocks of rows and columns in the orders above, each block's
// source read into the buffer before any of its pixels is written. `dr` and
// `dc` place the source in the target's grid.
void Overlapping(const Plan& p, i64 dr, i64 dc)
{
    const bool white = IsWhite(p.tint);
    if (white && p.x.scale == 1 && p.y.scale == 1 && !p.x.flip && !p.y.flip &&
        p.mode == DrawMode::Copy) {
        // A plain move: rows in memmove's order, each row memmove'd.
        const i64 rows = p.bottom - p.top, n = p.right - p.left;
        const bool upward = dr < p.y.origin;  // the source lies above: start from the bottom
        for (i64 k = 0; k < rows; ++k) {
            const i64 ty = upward ? p.bottom - 1 - k : p.top + k;
            StoreRow(p.mode, p.target + ty * p.targetStride + p.left,
                     p.source + p.y.Source(ty) * p.sourceStride + (p.left - p.x.origin), n);
        }
        return;
    }
    Color buffer[kGroupRows * kChunk];
    const i64 baseY = p.y.flip ? dr + p.y.size - 1 : dr;
    const i64 baseX = p.x.flip ? dc + p.x.size - 1 : dc;
    Order rows(p.top, p.bottom, baseY, p.y, kGroupRows);
    Group rowGroup;
    while (rows.Next(rowGroup)) {
        i64 list[kGroupRows];
        i64 count = 0;
        for (int r = 0; r < rowGroup.size; ++r)
            for (i64 k = 0; k < rowGroup.runs[r].count; ++k)
                list[count++] = rowGroup.runs[r].first + k;
        Order columns(p.left, p.right, baseX, p.x, kChunk);
        Group columnGroup;
        while (columns.Next(columnGroup)) {
            Color* out = buffer;
            for (i64 r = 0; r < count; ++r) {
                const Color* row = p.source + p.y.Source(list[r]) * p.sourceStride;
                for (int c = 0; c < columnGroup.size; ++c) {
                    const Run run = columnGroup.runs[c];
                    Gather(out, row, p.x, run.first, run.count);
                    if (!white) TintRow(out, out, run.count, p.tint);
                    out += run.count;
                }
            }
            const Color* in = buffer;
            for (i64 r = 0; r < count; ++r) {
                Color* dst = p.target + list[r] * p.targetStride;
                for (int c = 0; c < columnGroup.size; ++c) {
                    const Run run = columnGroup.runs[c];
                    StoreRow(p.mode, dst + run.first, in, run.count);
                    in += run.count;
                }
            }
        }
    }
}

std::uintptr_t Address(const Color* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The words a canvas spans, first to one past its last.
bool Overlap(const Canvas& a, const Canvas& b)
{
    const std::uintptr_t aEnd = Address(a.pixels + (i64(a.height) - 1) * a.stride + a.width);
    const std::uintptr_t bEnd = Address(b.pixels + (i64(b.height) - 1) * b.stride + b.width);
    return Address(a.pixels) < bEnd && Address(b.pixels) < aEnd;
}

// The source's place in the target's grid of rows `stride` words long: row
// dr, column dc, chosen so that both canvases' rows lie within one run of
// `stride` columns (as two parts of one image always do). False when no
// such place exists.
bool Place(const Canvas& target, const Canvas& source, i64& dr, i64& dc)
{
    const i64 stride = target.stride;
    if (source.stride != stride || stride <= 0) return false;
    const i64 diff = i64(source.pixels - target.pixels);
    const i64 rest = ((diff % stride) + stride) % stride;
    for (const i64 column : {rest, rest - stride}) {
        const i64 from = std::min<i64>(0, column);
        const i64 to = std::max<i64>(target.width, column + source.width);
        if (to - from <= stride) {
            dc = column;
            dr = (diff - column) / stride;
            return true;
        }
    }
    return false;
}

}  // namespace

void Blit(const Canvas& target, int x, int y, const Canvas& source, const BlitOptions& options)
{
    if (!raster::Unshift(target, x, y)) return;
    if (target.Empty() || source.Empty() || options.scale < 1) return;
    if (target.mode != DrawMode::Copy && options.tint.Alpha() == 0) return;  // every alpha 0
    const i64 scale = options.scale;
    const i64 left = std::max<i64>(x, 0), top = std::max<i64>(y, 0);
    const i64 right = std::min<i64>(i64(x) + source.width * scale, target.width);
    const i64 bottom = std::min<i64>(i64(y) + source.height * scale, target.height);
    if (left >= right || top >= bottom) return;
    const bool overlap = Overlap(target, source);
    if (!overlap && target.mode == DrawMode::Copy && scale == 1 && !options.flipX &&
        !options.flipY && IsWhite(options.tint)) {  // the sprite as it is: a copy per row
        const std::size_t bytes = std::size_t(right - left) * sizeof(Color);
        const i64 targetStride = target.stride, sourceStride = source.stride;
        const Color* from = source.pixels + (top - y) * sourceStride + (left - x);
        Color* to = target.pixels + top * targetStride + left;
        for (i64 row = top; row < bottom; ++row, to += targetStride, from += sourceStride)
#ifdef __wasm_simd128__
            if (bytes < kWasmCopyRowBytes)
                row_loops::CopySimd128(to, from, right - left);
            else
#endif
                std::memcpy(static_cast<void*>(to), from, bytes);
        return;
    }
    const Plan p{target.pixels,
                 target.stride,
                 source.pixels,
                 source.stride,
                 Axis{x, scale, source.width, options.flipX},
                 Axis{y, scale, source.height, options.flipY},
                 left,
                 top,
                 right,
                 bottom,
                 target.mode,
                 options.tint};
    i64 dr = 0, dc = 0;
    if (overlap && Place(target, source, dr, dc))
        Overlapping(p, dr, dc);
    else
        Separate(p, !overlap);
}
