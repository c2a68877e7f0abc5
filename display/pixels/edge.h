// The first pixel centre at or right of a polygon edge, row by row: what
// FillTriangle and FillPolygon share, so that a triangle drawn either way
// has the same pixels. Only the primitives' own files include this.
#pragma once

#include "display/pixels/block.h"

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
        x0_ = from.x;
        sign_ = dx < 0 ? -1 : 1;
        divisor_ = 2 * h;
        const QuotientRemainder at = MulAddDiv(t, m, dx < 0 ? h : h - 1, divisor_);
        quotient_ = at.quotient;
        remainder_ = at.remainder;
        stepQuotient_ = 2 * m / divisor_;
        stepRemainder_ = 2 * m % divisor_;
    }

    i64 S() const { return x0_ + sign_ * quotient_; }
    void NextRow()
    {
        // A select, not a branch: the carry comes in patterns the branch
        // predictor misses on most slopes.
        remainder_ += stepRemainder_;
        const bool carry = remainder_ >= divisor_;
        remainder_ -= carry ? divisor_ : 0;
        quotient_ += stepQuotient_ + (carry ? 1 : 0);
    }

private:
    i64 x0_, sign_, divisor_, quotient_, remainder_, stepQuotient_, stepRemainder_;
};

}  // namespace raster
