// FloodFill: a span fill. A run (a row's maximal stretch of the seed's word)
// is grown from a pixel, marked and queued; each run taken from the queue
// looks along the rows above and below it (one pixel further each way for
// Eight) for unmarked pixels of the seed's word and grows a run from each.
// A run is marked when queued, so it is queued once; the rows are scanned
// four pixels to a compare (display/pixels/scan.h), and the run a run was
// found from is passed over when its row is scanned back.
//
// Marking is how the modes differ. A copy of another word marks a run by
// drawing it: drawn pixels no longer hold the seed's word, and the others
// are as they were, so the result is the same as finding the whole region
// first. Blend and Add may give back the seed's word, so for them the region
// is marked in a bit per pixel and drawn, row by row, once it is complete.
#include "display/flood_fill.h"
#include "display/draw/screen_canvas.h"

#include "display/pixels/block.h"
#include "display/pixels/offset.h"
#include "display/pixels/scan.h"

#include <algorithm>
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

// Runs are taken newest first while fewer than 4 (width + height) wait,
// oldest first once more do. Newest first keeps the search where it just
// was, in the cache; oldest first keeps the queue as short as the front of
// the search where newest first would let it grow with the region (in a
// checkerboard in Eight, to a run for every other pixel).
i64 NewestFirstBelow(const Target& t) { return 4 * (t.width + t.height); }

// Canvas coordinates fit in an int: half the size of i64s, twice the runs
// in a cache line.
struct Run {
    std::int32_t y, left, right;                    // left <= x < right
    std::int32_t parentY, parentLeft, parentRight;  // the run it was found from
};

// The runs waiting, taken newest first while fewer than `newestFirst` wait
// and oldest first once more do. The room doubles only when more than half
// of it waits; otherwise the runs taken are dropped from its front.
class RunQueue {
public:
    explicit RunQueue(std::size_t newestFirst) : newestFirst_(newestFirst), runs_(256) {}

    bool Empty() const { return head_ == end_; }
    void Push(const Run& run)
    {
        if (end_ == runs_.size()) MakeRoom();
        runs_[end_++] = run;
    }
    Run Take() { return end_ - head_ < newestFirst_ ? runs_[--end_] : runs_[head_++]; }

private:
    void MakeRoom()
    {
        if (2 * head_ >= end_) {
            std::copy(runs_.begin() + std::ptrdiff_t(head_), runs_.begin() + std::ptrdiff_t(end_),
                      runs_.begin());
            end_ -= head_;
            head_ = 0;
        } else {
            runs_.resize(2 * runs_.size());
        }
    }

    std::size_t newestFirst_, head_ = 0, end_ = 0;
    std::vector<Run> runs_;
};

// The search from (x, y). marks.Mark(y, left, right) marks a run;
// marks.Marked(x, y) tells whether a pixel of the seed's word is marked, and
// marks.After(x, y) where the marked run through it ends.
template <class Marks>
void Search(const Target& t, i64 x, i64 y, Connectivity connectivity, Marks& marks)
{
    const std::uint32_t seed = t.pixels[y * t.stride + x].argb;
    RunQueue queue(std::size_t(NewestFirstBelow(t)));
    Run parent = {std::int32_t(y), std::int32_t(x), std::int32_t(x), -1, 0, 0};
    // The run through (gx, gy), which is unmarked; `alone` when (gx - 1, gy)
    // is known not to be the seed's word.
    auto grow = [&](i64 gx, i64 gy, bool alone) {
        const Color* row = t.pixels + gy * t.stride;
        // The pixel next to it each way ends most runs of a maze before a scan.
        const bool leftEnds = alone || gx == 0 || row[gx - 1].argb != seed;
        const i64 left = leftEnds ? gx : gx - 1 - LeadingEqualLeftward(row + gx - 1, gx - 1, seed);
        const bool rightEnds = gx + 1 == t.width || row[gx + 1].argb != seed;
        const i64 right =
            rightEnds ? gx + 1 : gx + 2 + Leading(row + gx + 2, t.width - gx - 2, seed, true);
        marks.Mark(gy, left, right);
        queue.Push({std::int32_t(gy), std::int32_t(left), std::int32_t(right), parent.y,
                    parent.left, parent.right});
        return right;
    };
    grow(x, y, false);
    const i64 reach = connectivity == Connectivity::Eight ? 1 : 0;
    while (!queue.Empty()) {
        const Run run = parent = queue.Take();
        const i64 from = std::max<i64>(run.left - reach, 0);
        const i64 to = std::min(run.right + reach, t.width);
        for (const i64 ny : {run.y - 1, run.y + 1}) {
            if (ny < 0 || ny >= t.height) continue;
            // The run this one was found from is marked already: passed over
            // (in a corridor, it is all there is to see that way).
            const bool back = ny == run.parentY;
            const i64 skipFrom = back ? run.parentLeft : to, skipTo = back ? run.parentRight : to;
            if (skipFrom <= from && skipTo >= to) continue;
            const Color* row = t.pixels + ny * t.stride;
            // Past the first pixel, the pixel left of a find is not the seed's
            // word: the scan has just passed it, or it ends a run.
            for (i64 nx = from;;) {
                if (nx >= skipFrom && nx < skipTo) nx = skipTo;
                const i64 end = nx < skipFrom ? std::min(to, skipFrom) : to;
                nx += Leading(row + nx, end - nx, seed, false);  // to the next of the seed's word
                if (nx >= to) break;
                if (nx >= end) continue;
                nx = marks.Marked(nx, ny) ? marks.After(nx, ny) : grow(nx, ny, nx != from);
            }
        }
    }
}

// Marks that draw: for a copy of a word other than the seed's.
template <class Pen> struct DrawnMarks {
    const Target& t;
    Pen pen;
    void Mark(i64 y, i64 left, i64 right) { pen.Run(t.pixels + y * t.stride + left, right - left); }
    static bool Marked(i64, i64) { return false; }  // a drawn pixel is not the seed's word
    static i64 After(i64 x, i64) { return x; }
};

// Marks in a bit per pixel, drawn at the end; the rows touched are
// top..bottom.
struct BitMarks {
    RegionBits bits;
    i64 top, bottom;
    void Mark(i64 y, i64 left, i64 right)
    {
        bits.Mark(y, left, right);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    bool Marked(i64 x, i64 y) const { return bits.Has(x, y); }
    i64 After(i64 x, i64 y) const { return bits.Next(y, x, false); }
};

void Fill(const Target& t, i64 x, i64 y, Connectivity connectivity, const CopyPen& pen)
{
    if (t.pixels[y * t.stride + x].argb == pen.word) return;  // nothing would change
    DrawnMarks<CopyPen> marks{t, pen};
    Search(t, x, y, connectivity, marks);
}

template <class Pen>
void Fill(const Target& t, i64 x, i64 y, Connectivity connectivity, const Pen& pen)
{
    BitMarks marks{RegionBits(t.width, t.height), y, y};
    Search(t, x, y, connectivity, marks);
    for (i64 row = marks.top; row <= marks.bottom; ++row)
        for (i64 left = marks.bits.Next(row, 0, true); left < t.width;) {
            const i64 right = marks.bits.Next(row, left, false);
            pen.Run(t.pixels + row * t.stride + left, right - left);
            left = marks.bits.Next(row, right, true);
        }
}

}  // namespace

void FloodFill(const Canvas& canvas, int x, int y, Color color, Connectivity connectivity)
{
    if (!Unshift(canvas, x, y)) return;
    Target t;
    if (!GetTarget(canvas, t) || x < 0 || x >= t.width || y < 0 || y >= t.height) return;
    WithPen(canvas.mode, color, [=](auto pen) { Fill(t, x, y, connectivity, pen); });
}

// The form without a canvas: a thin wrapper that draws into the screen.
void FloodFill(int x, int y, Color color, Connectivity connectivity)
{
    FloodFill(ScreenCanvas("FloodFill"), x, y, color, connectivity);
}
