// The first pixel centre at or right of a polygon edge, row by row: what
// FillTriangle and FillPolygon share, so that a triangle drawn either way
// has the same pixels. Only the primitives' own files include this.
#pragma once

#include "display/pixels/block.h"
#include "display/pixels/row_loops.h"

#include <cstdint>

namespace raster {

struct EdgePoint {
    i64 x, y;
};

// S(y) = ceil(x_edge(y + 1/2) - 1/2) along the edge from `from` to `to`
// (from.y < to.y), from row `first` (from.y <= first < to.y) on. With
// h = to.y - from.y and m = |to.x - from.x|, S(y) = from.x +
// floor((t m + h - 1) / 2h) for an edge going right and from.x -
// floor((t m + h) / 2h) for one going left, t = 2 (y - from.y) + 1: t m
// grows by 2m a row, so the quotient steps by (2m) / 2h with a carry. Exact
// for any int coordinates.
class Edge {
public:
    Edge(EdgePoint from, EdgePoint to, i64 first)
    {
        const i64 h = to.y - from.y, dx = to.x - from.x;
        const i64 m = dx < 0 ? -dx : dx;
        const i64 t = 2 * (first - from.y) + 1;
        sign_ = dx < 0 ? -1 : 1;
        divisor_ = 2 * h;
        const QuotientRemainder at = MulAddDiv(t, m, dx < 0 ? h : h - 1, divisor_);
        s_ = from.x + sign_ * at.quotient;
        remainder_ = at.remainder;
        stepS_ = sign_ * (2 * m / divisor_);
        stepRemainder_ = 2 * m % divisor_;
    }

    i64 S() const { return s_; }
    void NextRow()
    {
        // Masks, not a branch: the carry comes in patterns the branch
        // predictor misses on most slopes (and a select may be compiled
        // into a branch).
        remainder_ += stepRemainder_;
        const i64 carry = -i64(remainder_ >= divisor_);  // all ones or none
        remainder_ -= carry & divisor_;
        s_ += stepS_ + (carry & sign_);
    }

private:
    friend class EdgePair;
    i64 sign_, divisor_, s_, remainder_, stepS_, stepRemainder_;
};

// The rows from..to between two edges, each from the left edge's S to the
// right's, cut to the canvas; the edges come back stepped past them.
template <class Pen>
void EdgeRows(const Target& t, Edge& left, Edge& right, i64 from, i64 to, Pen pen)
{
    for (i64 y = from; y < to; ++y) {
        Span(t, y, left.S(), right.S(), pen);
        left.NextRow();
        right.NextRow();
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// Two edges stepped side by side, each in one lane of a pair of 64-bit
// lanes: the same arithmetic as Edge's, in six vector registers instead of
// twelve general ones, which a row loop with its stores needs for itself
// (spilled, the edges would be reloaded from the stack on every row).
class EdgePair {
public:
    EdgePair(const Edge& left, const Edge& right)
        : sign_{left.sign_, right.sign_}, divisor_{left.divisor_, right.divisor_}, s_{left.s_,
                                                                                      right.s_},
          remainder_{left.remainder_, right.remainder_}, stepS_{left.stepS_, right.stepS_},
          stepRemainder_{left.stepRemainder_, right.stepRemainder_}
    {
    }
    i64 Left() const { return s_[0]; }
    i64 Right() const { return s_[1]; }
    void NextRow()
    {
        remainder_ += stepRemainder_;
        const Lanes carry = remainder_ >= divisor_;  // all ones or none, lane by lane
        remainder_ -= carry & divisor_;
        s_ += stepS_ + (carry & sign_);
    }
    void Into(Edge& left, Edge& right) const
    {
        left.s_ = s_[0];
        right.s_ = s_[1];
        left.remainder_ = remainder_[0];
        right.remainder_ = remainder_[1];
    }

private:
    using Lanes = long long __attribute__((vector_size(16)));
    Lanes sign_, divisor_, s_, remainder_, stepS_, stepRemainder_;
};

// A copy's rows with the row loop inlined into the stepping, both compiled
// for the loop's instruction set: a call per row (and the edges spilled
// around it) would cost a third of a row of a few hundred pixels. The edges
// are stepped as locals, so that they stay in registers. Rows too wide for
// the own loop go through FillRow.
template <void (*Row)(Color*, std::ptrdiff_t, std::uint32_t), bool kMayBeWide>
BC_ALWAYS_INLINE void InlineEdgeRows(const Target& t, Edge& left, Edge& right, i64 from, i64 to,
                                     std::uint32_t word)
{
    EdgePair edges(left, right);
    const i64 width = t.width, stride = t.stride, wide = kMayBeWide ? FillNarrowBelow() : 0;
    Color* row = t.pixels + from * stride;
    for (i64 rows = to - from; rows > 0; --rows, row += stride) {
        const i64 a = std::max<i64>(edges.Left(), 0), b = std::min(edges.Right(), width);
        if (a < b) {
            if (!kMayBeWide || b - a < wide)
                Row(row + a, b - a, word);
            else
                FillRow(row + a, b - a, Color(word));
        }
        edges.NextRow();
    }
    edges.Into(left, right);
}

template <void (*Row)(Color*, std::ptrdiff_t, std::uint32_t)>
BC_ALWAYS_INLINE void InlineEdgeRows(const Target& t, Edge& left, Edge& right, i64 from, i64 to,
                                     std::uint32_t word)
{
    if (t.width < FillNarrowBelow())  // no row can be too wide for the own loop
        InlineEdgeRows<Row, false>(t, left, right, from, to, word);
    else
        InlineEdgeRows<Row, true>(t, left, right, from, to, word);
}

__attribute__((target("avx2"))) inline void EdgeRowsAvx2(const Target& t, Edge& left, Edge& right,
                                                         i64 from, i64 to, std::uint32_t word)
{
    InlineEdgeRows<row_loops::Avx2>(t, left, right, from, to, word);
}

inline void EdgeRowsSse2(const Target& t, Edge& left, Edge& right, i64 from, i64 to,
                         std::uint32_t word)
{
    InlineEdgeRows<row_loops::Sse2>(t, left, right, from, to, word);
}

// The loop the narrow rows take, read once: a forced one goes the way of
// every other pen.
inline void EdgeRows(const Target& t, Edge& left, Edge& right, i64 from, i64 to, CopyPen pen)
{
    static const FillLoop loop = FillNarrowLoop();
    if (loop == FillLoop::Avx2) return EdgeRowsAvx2(t, left, right, from, to, pen.word);
    if (loop == FillLoop::Plain) return EdgeRowsSse2(t, left, right, from, to, pen.word);
    for (i64 y = from; y < to; ++y) {
        Span(t, y, left.S(), right.S(), pen);
        left.NextRow();
        right.NextRow();
    }
}

#endif

}  // namespace raster
