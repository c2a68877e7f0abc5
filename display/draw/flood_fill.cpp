// FloodFill: a span fill in two passes. The first finds the region without
// drawing: a run (a row's maximal stretch of the seed's word) is grown from
// a pixel, marked in a bit per pixel and queued; each run taken from the
// queue looks along the rows above and below it (one pixel further each way
// for Eight) for unmarked pixels of the seed's word, and grows a run from
// each. A run is marked when queued, so it is queued once. The second pass
// draws the marked runs row by row through the pen. The queue is first in,
// first out: its length follows the front of the search, not the region.
#include "display/flood_fill.h"

#include "display/pixels/block.h"

#include <cstdint>
#include <vector>

namespace {

using namespace raster;
using u64 = std::uint64_t;

int TrailingZeros(u64 w)  // w != 0
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(w);
#else
    int n = 0;
    for (; (w & 1) == 0; w >>= 1) ++n;
    return n;
#endif
}

// One bit per pixel of the canvas: set for the region found so far.
class RegionBits {
public:
    RegionBits(i64 width, i64 height)
        : width_(width), perRow_((width + 63) / 64), words_(std::size_t(perRow_ * height), 0)
    {
    }

    bool Has(i64 x, i64 y) const { return (Row(y)[x >> 6] >> (x & 63) & 1) != 0; }

    // Marks left <= x < right of row y.
    void Mark(i64 y, i64 left, i64 right)
    {
        u64* row = Row(y);
        for (i64 x = left; x < right;) {
            const i64 bit = x & 63, n = std::min<i64>(64 - bit, right - x);
            row[x >> 6] |= (n == 64 ? ~u64(0) : ((u64(1) << n) - 1)) << bit;
            x += n;
        }
    }

    // The first x from `x` on whose bit is `set`, or the canvas's width.
    i64 Next(i64 y, i64 x, bool set) const
    {
        const u64* row = Row(y);
        while (x < width_) {
            const u64 word = (set ? row[x >> 6] : ~row[x >> 6]) >> (x & 63);
            if (word != 0) return std::min(width_, x + TrailingZeros(word));
            x = (x | 63) + 1;
        }
        return width_;
    }

private:
    u64* Row(i64 y) { return words_.data() + y * perRow_; }
    const u64* Row(i64 y) const { return words_.data() + y * perRow_; }

    i64 width_, perRow_;
    std::vector<u64> words_;
};

struct Run {
    i64 y, left, right;  // left <= x < right
};

// Marks the region of (x, y)'s word in `bits`; its rows are top..bottom.
void FindRegion(const Target& t, i64 x, i64 y, Connectivity connectivity, RegionBits& bits,
                i64& top, i64& bottom)
{
    const std::uint32_t seed = t.pixels[y * t.stride + x].argb;
    auto word = [&](i64 px, i64 py) { return t.pixels[py * t.stride + px].argb; };
    std::vector<Run> queue;
    std::size_t head = 0;
    top = bottom = y;
    auto grow = [&](i64 gx, i64 gy) {  // the run through (gx, gy), which is unmarked
        i64 left = gx, right = gx + 1;
        while (left > 0 && word(left - 1, gy) == seed) --left;
        while (right < t.width && word(right, gy) == seed) ++right;
        bits.Mark(gy, left, right);
        top = std::min(top, gy);
        bottom = std::max(bottom, gy);
        queue.push_back({gy, left, right});
        return right;
    };
    grow(x, y);
    const i64 reach = connectivity == Connectivity::Eight ? 1 : 0;
    while (head < queue.size()) {
        const Run run = queue[head++];
        if (head > 4096 && 2 * head > queue.size()) {  // drop what has been taken
            queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(head));
            head = 0;
        }
        const i64 from = std::max<i64>(run.left - reach, 0);
        const i64 to = std::min(run.right + reach, t.width);
        for (const i64 ny : {run.y - 1, run.y + 1}) {
            if (ny < 0 || ny >= t.height) continue;
            for (i64 nx = from; nx < to;) {
                if (bits.Has(nx, ny))
                    nx = bits.Next(ny, nx, false);
                else if (word(nx, ny) != seed)
                    ++nx;
                else
                    nx = grow(nx, ny);
            }
        }
    }
}

// Whether drawing with `pen` over `word` leaves it as it is, for certain.
bool ChangesNothing(const CopyPen& pen, std::uint32_t word) { return pen.word == word; }
template <class Pen> bool ChangesNothing(const Pen&, std::uint32_t) { return false; }

template <class Pen>
void Fill(const Target& t, i64 x, i64 y, Connectivity connectivity, Pen pen)
{
    if (ChangesNothing(pen, t.pixels[y * t.stride + x].argb)) return;
    RegionBits bits(t.width, t.height);
    i64 top = 0, bottom = 0;
    FindRegion(t, x, y, connectivity, bits, top, bottom);
    for (i64 row = top; row <= bottom; ++row)
        for (i64 left = bits.Next(row, 0, true); left < t.width;) {
            const i64 right = bits.Next(row, left, false);
            pen.Run(t.pixels + row * t.stride + left, right - left);
            left = bits.Next(row, right, true);
        }
}

}  // namespace

void FloodFill(const Canvas& canvas, int x, int y, Color color, Connectivity connectivity)
{
    Target t;
    if (!GetTarget(canvas, t) || x < 0 || x >= t.width || y < 0 || y >= t.height) return;
    WithPen(canvas.mode, color, [=](auto pen) { Fill(t, x, y, connectivity, pen); });
}

// The form without a canvas: a thin wrapper that draws into the screen.
void FloodFill(int x, int y, Color color, Connectivity connectivity)
{
    FloodFill(screen.Canvas(), x, y, color, connectivity);
}
